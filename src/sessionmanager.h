// Registry of the open unit sessions and the handles that lock it.
#pragma once

#include "include/libvorlan.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class SessionManager;

// Keeps the registry locked and one session reachable for as long as it lives.
class SessionHandle
{
public:
    // An empty handle: no session, no lock.
    SessionHandle() = default;
    SessionHandle(SessionHandle&& Other) noexcept;
    SessionHandle(const SessionHandle&) = delete;
    SessionHandle& operator=(const SessionHandle&) = delete;
    SessionHandle& operator=(SessionHandle&&) = delete;
    ~SessionHandle();

    Vorlan::Session* GetSession() const;
    // Releases the lock now and leaves the handle empty.
    void Destroy();
    Vorlan::Session* operator->() const;

private:
    friend class SessionManager;
    SessionHandle(Vorlan::Session* Session, std::unique_lock<std::recursive_mutex>&& Lock,
                  const SessionManager* Owner);

    std::unique_lock<std::recursive_mutex> Guard;
    Vorlan::Session* Ptr = nullptr;
    // The registry that counts this handle as live; null once released or moved from.
    const SessionManager* Owner = nullptr;
};

class SessionManager
{
public:
    SessionManager();
    ~SessionManager();

    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;
    SessionManager(SessionManager&&) = delete;
    SessionManager& operator=(SessionManager&&) = delete;

    static SessionManager* GetInstance();

    // The caller owns the handle; null when the unit cannot be reached or identified.
    std::unique_ptr<SessionHandle> CreateSessionByIP(const std::string& IP);
    std::unique_ptr<SessionHandle> GetSessionByGUID(const std::string& GUID) const;
    std::unique_ptr<SessionHandle> GetSessionByIP(const std::string& IP) const;
    bool DeleteSessionByGUID(const std::string& GUID);
    bool DeleteSessionByIP(const std::string& IP);

    // Handles alive on any thread; closed views wait for zero before they go.
    int LiveHandleCount() const;

private:
    friend class SessionHandle;
    // Lets the lock's state be probed from another thread.
    friend class TestSessionManager;

    using SessionPtr = std::unique_ptr<Vorlan::Session>;

    std::unique_ptr<SessionHandle> NewHandle(Vorlan::Session* Session,
                                             std::unique_lock<std::recursive_mutex>&& Lock) const;
    // With the lock held: keeps the session aside while any handle may still use it.
    void TakeOut(SessionPtr Session);
    // With the lock held: the sessions that may go now that one handle less is alive.
    std::vector<SessionPtr> HandleReleased() const;

    mutable std::recursive_mutex SessionsLock;
    std::unordered_map<std::string, SessionPtr> Sessions;

    // Handle bookkeeping, guarded by SessionsLock; the const look-ups hand out handles too.
    mutable int LiveHandles = 0;
    mutable std::vector<SessionPtr> TakenOut;

    static SessionManager* Instance;
};
