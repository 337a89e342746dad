/*
 * Keeps one session per unit GUID and lends it through handles that own the registry's recursive
 * lock. A look-up moves its lock into the handle, so other threads wait for its release while the
 * same thread may nest more handles. A session removed or replaced while handles live is set aside
 * until the release that brings the live count to zero.
 */
#include "sessionmanager.h"

#include <utility>

SessionManager* SessionManager::Instance = nullptr;

SessionHandle::SessionHandle(Vorlan::Session* Session, std::unique_lock<std::recursive_mutex>&& Lock,
                             const SessionManager* Owner)
    : Guard(std::move(Lock)), Ptr(Session), Owner(Owner)
{
}

// Other gives up the lock, so its destructor counts nothing down and the move leaves the live
// count as it was.
SessionHandle::SessionHandle(SessionHandle&& Other) noexcept
    : Guard(std::move(Other.Guard)), Ptr(Other.Ptr), Owner(Other.Owner)
{
    Other.Ptr = nullptr;
    Other.Owner = nullptr;
}

SessionHandle::~SessionHandle()
{
    Destroy();
}

Vorlan::Session* SessionHandle::GetSession() const
{
    return Ptr;
}

Vorlan::Session* SessionHandle::operator->() const
{
    return Ptr;
}

void SessionHandle::Destroy()
{
    std::vector<SessionManager::SessionPtr> Expired;
    // An empty, moved-from or already released handle owns no lock, so a repeated call counts
    // nothing down. The count changes before the unlock because the lock guards it.
    if (Guard.owns_lock() && Owner)
        Expired = Owner->HandleReleased();
    Ptr = nullptr;
    Owner = nullptr;
    if (Guard.owns_lock())
        Guard.unlock();
    Guard = std::unique_lock<std::recursive_mutex>();
    // This handle is fully released before the sessions it kept alive end.
    Expired.clear();
}

SessionManager::SessionManager()
{
    Instance = this;
}

SessionManager::~SessionManager()
{
    // Declared outside the locked block, so the sessions end only after the lock is released.
    std::unordered_map<std::string, SessionPtr> Filed;
    std::vector<SessionPtr> Kept;
    {
        std::lock_guard<std::recursive_mutex> Lock(SessionsLock);
        Filed.swap(Sessions);
        Kept.swap(TakenOut);
    }
}

SessionManager* SessionManager::GetInstance()
{
    return Instance;
}

std::unique_ptr<SessionHandle> SessionManager::NewHandle(Vorlan::Session* Session,
                                                         std::unique_lock<std::recursive_mutex>&& Lock) const
{
    std::unique_ptr<SessionHandle> Handle(new SessionHandle(Session, std::move(Lock), this));
    ++LiveHandles;
    return Handle;
}

void SessionManager::TakeOut(SessionPtr Session)
{
    // With no handle alive nobody can be using it, so it ends here and now.
    if (LiveHandles > 0)
        TakenOut.push_back(std::move(Session));
}

std::vector<SessionManager::SessionPtr> SessionManager::HandleReleased() const
{
    std::vector<SessionPtr> Expired;
    // With two nested handles the inner release goes from 2 to 1 and returns nothing; the outer
    // one reaches 0 and hands over all that was set aside.
    if (--LiveHandles == 0)
        Expired.swap(TakenOut);
    return Expired;
}

std::unique_ptr<SessionHandle> SessionManager::CreateSessionByIP(const std::string& IP)
{
    // Connecting may take long; the registry stays usable meanwhile.
    auto NewSession = std::make_unique<Vorlan::Session>(IP, 1);
    if (!NewSession->Connected())
        return nullptr;
    std::string GUID;
    std::string Nickname;
    if (NewSession->GetUnitID(GUID, Nickname) != Vorlan::VORLAN_STATUS_OK || GUID.empty())
        return nullptr;

    std::unique_lock<std::recursive_mutex> Lock(SessionsLock);
    auto Found = Sessions.find(GUID);
    if (Found != Sessions.end())
    {
        // Comes before the new handle is counted: at a count of 0 the old session ends here, while
        // counting first would keep it until that handle goes.
        TakeOut(std::move(Found->second));
        Sessions.erase(Found);
    }
    // The handle now holds the lock, so the insertion below is still guarded.
    auto Handle = NewHandle(NewSession.get(), std::move(Lock));
    Sessions.emplace(GUID, std::move(NewSession));
    return Handle;
}

std::unique_ptr<SessionHandle> SessionManager::GetSessionByGUID(const std::string& GUID) const
{
    std::unique_lock<std::recursive_mutex> Lock(SessionsLock);
    auto Found = Sessions.find(GUID);
    if (Found == Sessions.end())
        return nullptr;
    return NewHandle(Found->second.get(), std::move(Lock));
}

std::unique_ptr<SessionHandle> SessionManager::GetSessionByIP(const std::string& IP) const
{
    std::unique_lock<std::recursive_mutex> Lock(SessionsLock);
    for (const auto& Entry : Sessions)
    {
        if (Entry.second->GetHost() == IP)
            return NewHandle(Entry.second.get(), std::move(Lock));
    }
    return nullptr;
}

bool SessionManager::DeleteSessionByGUID(const std::string& GUID)
{
    std::lock_guard<std::recursive_mutex> Lock(SessionsLock);
    auto Found = Sessions.find(GUID);
    if (Found == Sessions.end())
        return false;
    // Moved out before the erase, which would otherwise end a session that a handle still points
    // to.
    TakeOut(std::move(Found->second));
    Sessions.erase(Found);
    return true;
}

bool SessionManager::DeleteSessionByIP(const std::string& IP)
{
    std::lock_guard<std::recursive_mutex> Lock(SessionsLock);
    for (auto It = Sessions.begin(); It != Sessions.end(); ++It)
    {
        if (It->second->GetHost() == IP)
        {
            TakeOut(std::move(It->second));
            Sessions.erase(It);
            return true;
        }
    }
    return false;
}

int SessionManager::LiveHandleCount() const
{
    // Blocks while another thread's handle holds the lock.
    std::lock_guard<std::recursive_mutex> Lock(SessionsLock);
    return LiveHandles;
}
