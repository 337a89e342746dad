// Session registry: filing, replacing and dropping sessions, and the lock that handles hold.
#include "sessionmanager.h"
#include "simcontrol.h"

#include <QtTest>

#include <memory>
#include <string>
#include <thread>

namespace
{
const std::string IPA = "127.0.0.1";
const std::string GUIDA = "guid-a";
const std::string IPB = "127.0.0.2";
const std::string GUIDB = "guid-b";

VorlanSim::UnitConfig Unit(const std::string& IP, const std::string& GUID, const std::string& Nickname)
{
    VorlanSim::UnitConfig Config;
    Config.IP = IP;
    Config.GUID = GUID;
    Config.Nickname = Nickname;
    return Config;
}
} // namespace

// Each test builds its own SessionManager on the simulated LAN and checks it from two sides: what
// the registry hands out, and how many sessions VorlanSim counts at an address. Registries are
// declared before their handles, so the handles go first.
class TestSessionManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replacedSessionLivesUntilLastHandle_data();
    void replacedSessionLivesUntilLastHandle();
    void replacedSessionWithoutHandleEndsAtOnce();
    void failedConnectFilesNothing_data();
    void failedConnectFilesNothing();
    void unknownLookups_data();
    void unknownLookups();
    void deleteSession_data();
    void deleteSession();
    void handlesHoldTheLock();

private:
    // Probes from another thread, since the recursive lock always yields to its own holder.
    static bool LockIsFree(SessionManager& Registry)
    {
        bool Free = false;
        std::thread Probe([&] {
            // The probing thread has to unlock again itself, as a mutex belongs to the thread that
            // locked it.
            Free = Registry.SessionsLock.try_lock();
            if (Free)
                Registry.SessionsLock.unlock();
        });
        // Joining first makes the result complete before it is read.
        Probe.join();
        return Free;
    }
};

// Runs before every row. Call counts are cleared last, so each test counts from 0.
void TestSessionManager::init()
{
    VorlanSim::UseManualClock(true);
    VorlanSim::SetLAN({Unit(IPA, GUIDA, "Stage"), Unit(IPB, GUIDB, GUIDB)});
    VorlanSim::ResetCallCounts();
}

void TestSessionManager::cleanup()
{
    // Runs even after a failed check, so an empty GUID set in one row does not reach the next.
    VorlanSim::SetReportEmptyGUID(IPA, false);
}

void TestSessionManager::replacedSessionLivesUntilLastHandle_data()
{
    QTest::addColumn<QString>("LastHandle");
    QTest::newRow("old handle goes last") << "old";
    QTest::newRow("new handle goes last") << "new";
    QTest::newRow("other unit's handle goes last") << "other";
}

// Connecting twice to one unit files the new session in place of the old, which stays open while
// handles exist. The rows show that the last handle of the whole registry decides, even one to
// another unit, not the last one to the replaced session.
void TestSessionManager::replacedSessionLivesUntilLastHandle()
{
    QFETCH(QString, LastHandle);

    // Held by pointer so that the registry can be destroyed before the test ends.
    auto Registry = std::make_unique<SessionManager>();
    QCOMPARE(SessionManager::GetInstance(), Registry.get());
    auto Other = Registry->CreateSessionByIP(IPB);
    QVERIFY(Other);
    auto Old = Registry->CreateSessionByIP(IPA);
    QVERIFY(Old && Old->GetSession());
    Vorlan::Session* OldSession = Old->GetSession();

    auto New = Registry->CreateSessionByIP(IPA);
    QVERIFY(New && New->GetSession());
    Vorlan::Session* NewSession = New->GetSession();
    // Both sessions are alive here, so differing addresses prove two objects.
    QVERIFY(NewSession != OldSession);
    QCOMPARE(VorlanSim::SessionCount(IPA), 2);
    QCOMPARE(Registry->GetSessionByGUID(GUIDA)->GetSession(), NewSession);

    // The older handle still talks to its own session.
    std::vector<Vorlan::Preset> Presets;
    QCOMPARE(OldSession->GetPresets(Presets), Vorlan::VORLAN_STATUS_OK);
    QCOMPARE(OldSession->GetHost(), IPA);

    // The last slot is released last: "old" gives Other, New, Old; "new" gives Old, Other, New;
    // "other" keeps Old, New, Other.
    std::unique_ptr<SessionHandle>* Order[3] = {&Old, &New, &Other};
    if (LastHandle == "old")
        std::swap(Order[0], Order[2]);
    else if (LastHandle == "new")
        std::swap(Order[1], Order[2]);
    Order[0]->reset();
    Order[1]->reset();
    QCOMPARE(VorlanSim::SessionCount(IPA), 2);
    QCOMPARE(Registry->LiveHandleCount(), 1);
    Order[2]->reset();
    // The replaced session is gone; the filed one needs no handle to stay open.
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
    QCOMPARE(Registry->LiveHandleCount(), 0);
    QVERIFY(LockIsFree(*Registry));
    QCOMPARE(Registry->GetSessionByGUID(GUIDA)->GetSession(), NewSession);

    // With no handle left, destroying the registry closes the filed sessions of both units.
    Registry.reset();
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    QCOMPARE(VorlanSim::SessionCount(IPB), 0);
}

void TestSessionManager::replacedSessionWithoutHandleEndsAtOnce()
{
    SessionManager Registry;
    // The returned handle dies at the end of this statement; the session stays filed.
    QVERIFY(Registry.CreateSessionByIP(IPA));
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);

    auto Second = Registry.CreateSessionByIP(IPA);
    QVERIFY(Second);
    // Gone before the new handle could be released.
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
    QCOMPARE(Registry.LiveHandleCount(), 1);
}

void TestSessionManager::failedConnectFilesNothing_data()
{
    QTest::addColumn<QString>("Failure");
    QTest::addColumn<int>("IdentifyCalls");

    // The count includes the successful first connection: 2 means the failed attempt got as far as
    // asking for the unit's ID, 1 that it ended before that or went to another address.
    QTest::newRow("empty GUID") << "empty GUID" << 2;
    QTest::newRow("identification refused") << "refused" << 2;
    QTest::newRow("unit off line") << "offline" << 1;
    QTest::newRow("nobody at the address") << "unknown" << 1;
}

void TestSessionManager::failedConnectFilesNothing()
{
    QFETCH(QString, Failure);
    QFETCH(int, IdentifyCalls);

    SessionManager Registry;
    auto Kept = Registry.CreateSessionByIP(IPA);
    QVERIFY(Kept);
    Vorlan::Session* KeptSession = Kept->GetSession();
    // Released before the failing attempt, so that any handle or lock left over below comes from
    // that attempt.
    Kept.reset();

    std::string Target = IPA;
    if (Failure == "empty GUID")
        VorlanSim::SetReportEmptyGUID(IPA, true);
    else if (Failure == "refused")
        VorlanSim::FailNext(IPA, "GetUnitID", 1);
    else if (Failure == "offline")
        VorlanSim::SetOnline(IPA, false);
    else
        Target = "127.0.0.99";

    QVERIFY(!Registry.CreateSessionByIP(Target));
    QCOMPARE(VorlanSim::CallCount(IPA, "GetUnitID"), IdentifyCalls);
    // The attempt's own session is gone and the filed one is untouched.
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
    QCOMPARE(VorlanSim::SessionCount("127.0.0.99"), 0);
    // The same object as before: a failed attempt must not replace the filed session.
    QCOMPARE(Registry.GetSessionByGUID(GUIDA)->GetSession(), KeptSession);
    QVERIFY(!Registry.GetSessionByGUID(""));
    QCOMPARE(Registry.LiveHandleCount(), 0);
    QVERIFY(LockIsFree(Registry));
}

void TestSessionManager::unknownLookups_data()
{
    QTest::addColumn<bool>("ByIP");
    QTest::addColumn<QString>("Key");

    // Keys are matched exactly; a change of case or a trailing blank makes them unknown.
    QTest::newRow("unknown GUID") << false << "guid-x";
    QTest::newRow("GUID in other case") << false << "GUID-A";
    QTest::newRow("empty GUID") << false << "";
    QTest::newRow("unknown address") << true << "127.0.0.99";
    QTest::newRow("address with blank") << true << "127.0.0.1 ";
    QTest::newRow("empty address") << true << "";
}

void TestSessionManager::unknownLookups()
{
    QFETCH(bool, ByIP);
    QFETCH(QString, Key);

    SessionManager Registry;
    QVERIFY(Registry.CreateSessionByIP(IPA));
    const std::string K = Key.toStdString();

    // A miss yields an empty pointer and has to give the lock back itself, since no handle is
    // there to do it.
    QVERIFY(!(ByIP ? Registry.GetSessionByIP(K) : Registry.GetSessionByGUID(K)));
    QVERIFY(LockIsFree(Registry));
    QCOMPARE(Registry.LiveHandleCount(), 0);
    QVERIFY(!(ByIP ? Registry.DeleteSessionByIP(K) : Registry.DeleteSessionByGUID(K)));
    QVERIFY(LockIsFree(Registry));
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
    QVERIFY(Registry.GetSessionByGUID(GUIDA));
}

void TestSessionManager::deleteSession_data()
{
    QTest::addColumn<bool>("ByIP");
    QTest::addColumn<bool>("HandleAlive");

    QTest::newRow("by GUID, no handle") << false << false;
    QTest::newRow("by GUID, handle alive") << false << true;
    QTest::newRow("by address, no handle") << true << false;
    QTest::newRow("by address, handle alive") << true << true;
}

void TestSessionManager::deleteSession()
{
    QFETCH(bool, ByIP);
    QFETCH(bool, HandleAlive);

    SessionManager Registry;
    QVERIFY(Registry.CreateSessionByIP(IPB));
    auto Held = Registry.CreateSessionByIP(IPA);
    QVERIFY(Held);
    if (!HandleAlive)
        Held.reset();
    auto Delete = [&] { return ByIP ? Registry.DeleteSessionByIP(IPA) : Registry.DeleteSessionByGUID(GUIDA); };

    QVERIFY(Delete());
    // Deletion takes the session out of the registry at once; a living handle only delays its
    // closing.
    QVERIFY(!Registry.GetSessionByGUID(GUIDA));
    QVERIFY(!Registry.GetSessionByIP(IPA));
    QCOMPARE(VorlanSim::SessionCount(IPA), HandleAlive ? 1 : 0);
    if (HandleAlive)
    {
        QCOMPARE(Held->GetSession()->GetHost(), IPA);
        Held.reset();
        QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    }
    // Nothing is filed any more, so a second deletion reports false, and the other unit's session
    // was never touched.
    QVERIFY(!Delete());
    QCOMPARE(VorlanSim::SessionCount(IPB), 1);

    // A later connection opens a session of its own.
    auto Again = Registry.CreateSessionByIP(IPA);
    QVERIFY(Again);
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
    QCOMPARE(Registry.GetSessionByGUID(GUIDA)->GetSession(), Again->GetSession());
}

void TestSessionManager::handlesHoldTheLock()
{
    SessionManager Registry;
    QVERIFY(Registry.CreateSessionByIP(IPA));
    QVERIFY(LockIsFree(Registry));

    SessionHandle Empty;
    QCOMPARE(Empty.GetSession(), nullptr);
    QCOMPARE(Registry.LiveHandleCount(), 0);

    {
        // One thread may hold several handles.
        auto First = Registry.GetSessionByGUID(GUIDA);
        // A second lookup on the thread that already holds the lock gets through only because the
        // lock is recursive.
        auto Second = Registry.GetSessionByIP(IPA);
        QVERIFY(First && Second);
        QCOMPARE(Second->GetSession(), First->GetSession());
        QCOMPARE((*First)->GetHost(), IPA);
        QCOMPARE(Registry.LiveHandleCount(), 2);
        QVERIFY(!LockIsFree(Registry));

        SessionHandle Moved(std::move(*First));
        QCOMPARE(First->GetSession(), nullptr);
        QCOMPARE(Moved.GetSession(), Second->GetSession());
        // First was emptied by the move, so resetting it must not count down: two handles remain,
        // Moved and Second.
        First.reset();
        QCOMPARE(Registry.LiveHandleCount(), 2);
        Second.reset();
        QCOMPARE(Registry.LiveHandleCount(), 1);
        QVERIFY(!LockIsFree(Registry));

        // Destroy gives the lock back before the scope ends; Moved's destructor then finds nothing
        // to release.
        Moved.Destroy();
        QCOMPARE(Moved.GetSession(), nullptr);
        QCOMPARE(Registry.LiveHandleCount(), 0);
        QVERIFY(LockIsFree(Registry));
    }
    {
        SessionHandle FromEmpty(std::move(Empty));
        QCOMPARE(FromEmpty.GetSession(), nullptr);
    }
    // Neither a destroyed handle nor an empty one releases anything again.
    QCOMPARE(Registry.LiveHandleCount(), 0);
    QVERIFY(LockIsFree(Registry));
    // Had the empty handles been counted down, this would not bring the count to 1.
    auto After = Registry.GetSessionByGUID(GUIDA);
    QVERIFY(After);
    QCOMPARE(Registry.LiveHandleCount(), 1);
}

QTEST_GUILESS_MAIN(TestSessionManager)
#include "tst_sessionmanager.moc"
