// Metadata cache: when it asks the unit and what it keeps.
#include "metadata_cache.h"
#include "sessionmanager.h"
#include "simcontrol.h"

#include <QtTest>

#include <memory>
#include <string>

// Lets an Asset travel in a test data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Vorlan::Asset)

namespace
{
const std::string IPA = "127.0.0.1";
const std::string GUIDA = "guid-a";
const std::string ReadyPath = "C:\\Assets\\ready.mov";
const std::string IncomingPath = "C:\\Assets\\incoming.mov";

// The total size is fixed at 1000, so a smaller CurrentSize stands for a file that has arrived in
// part.
Vorlan::Asset MakeAsset(const std::string& Path, const std::string& Checksum, Vorlan::AssetState Status,
                        int64_t CurrentSize = 1000)
{
    Vorlan::Asset A;
    A.FullPath = Path;
    A.Checksum = Checksum;
    A.Status = Status;
    A.TotalSize = 1000;
    A.CurrentSize = CurrentSize;
    A.LastModified = 1700000000;
    return A;
}

Vorlan::Asset ReadyAsset()
{
    return MakeAsset(ReadyPath, "c1", Vorlan::VORLAN_ASSETSTATE_READY);
}

// Has 100 of its 1000 bytes and no checksum yet.
Vorlan::Asset IncomingAsset()
{
    return MakeAsset(IncomingPath, "", Vorlan::VORLAN_ASSETSTATE_INGESTING, 100);
}

Vorlan::AssetMetadata ReadyMetadata()
{
    Vorlan::AssetMetadata MD;
    MD.FilePath = ReadyPath;
    MD.VideoFormat = "h264";
    MD.ContainerFormat = "mov";
    MD.Resolution = {1920, 1080};
    MD.FPS = 25;
    MD.Duration = 12000;
    return MD;
}

// Metadata is set up for the ready asset alone; tests that look up the incoming one check just
// whether they get a result.
VorlanSim::UnitConfig FixtureUnit()
{
    VorlanSim::UnitConfig Config;
    Config.IP = IPA;
    Config.GUID = GUIDA;
    Config.Nickname = "Stage";
    Config.Assets = {ReadyAsset(), IncomingAsset()};
    Config.Metadata[ReadyPath] = ReadyMetadata();
    return Config;
}

// Refused reads count as well, so this tells how often the unit was asked, not how often it
// answered.
int MetadataReads()
{
    return VorlanSim::CallCount(IPA, "ReadAssetMetadata");
}

int ListReads()
{
    return VorlanSim::CallCount(IPA, "GetAssets");
}
} // namespace

// The cache is watched from outside through the unit's call counts: a look-up that succeeds
// without adding a metadata read was answered from the cache. Each test gets a fresh unit and
// registry from init and makes its own cache, so counts start at zero and no entry is left over.
class TestMetadataCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unchangedAssetIsReadOnce();
    void validityRule_data();
    void validityRule();
    void unservableAssetIsNotRead_data();
    void unservableAssetIsNotRead();
    void byPathFollowsIngest();
    void pathNotOnUnit_data();
    void pathNotOnUnit();
    void refusedReadKeepsOlderEntry();
    void failuresGiveNull_data();
    void failuresGiveNull();
    void batchSharesOneListRead_data();
    void batchSharesOneListRead();

private:
    // The caches are given a GUID and never this pointer. A unit whose session is missing here
    // cannot be looked up.
    std::unique_ptr<SessionManager> Registry;
};

void TestMetadataCache::init()
{
    VorlanSim::UseManualClock(true);
    // The unit has to be on the network before a session to it can be created.
    VorlanSim::SetLAN({FixtureUnit()});
    Registry = std::make_unique<SessionManager>();
    QVERIFY(Registry->CreateSessionByIP(IPA));
    // Comes last, so that calls made while connecting are not counted.
    VorlanSim::ResetCallCounts();
}

void TestMetadataCache::cleanup()
{
    Registry.reset();
}

void TestMetadataCache::unchangedAssetIsReadOnce()
{
    MetadataCache Cache(GUIDA);
    // A caller may already hold a handle of its own.
    auto Held = Registry->GetSessionByGUID(GUIDA);
    auto First = Cache.LookupAsset(ReadyAsset());
    // Dropping the caller's handle between the look-ups shows that the entry does not depend on
    // it.
    Held.reset();
    auto Second = Cache.LookupAsset(ReadyAsset());

    QVERIFY(First && Second);
    // Two look-ups give two separate objects, even when the second is answered from the cache.
    QVERIFY(First.get() != Second.get());
    QCOMPARE(MetadataReads(), 1);
    for (const auto* MD : {First.get(), Second.get()})
    {
        QCOMPARE(MD->VideoFormat, std::string("h264"));
        QCOMPARE(MD->Resolution, ReadyMetadata().Resolution);
        QCOMPARE(MD->FPS, 25u);
        QCOMPARE(MD->Duration, 12000);
    }

    // Copies are the caller's own.
    First->VideoFormat = "changed";
    QCOMPARE(Cache.LookupAsset(ReadyAsset())->VideoFormat, std::string("h264"));
    QCOMPARE(MetadataReads(), 1);
    // The cache keeps no session handle once a look-up is over.
    QCOMPARE(Registry->LiveHandleCount(), 0);
}

void TestMetadataCache::validityRule_data()
{
    QTest::addColumn<bool>("ByPath");
    QTest::addColumn<Vorlan::Asset>("Changed");
    // Counts the first read too: 1 means that the entry still answered, 2 that the unit was asked
    // again.
    QTest::addColumn<int>("ReadsAfter");

    Vorlan::Asset NewChecksum = ReadyAsset();
    NewChecksum.Checksum = "c2";
    Vorlan::Asset NewState = ReadyAsset();
    NewState.Status = Vorlan::VORLAN_ASSETSTATE_PROCESSING;
    Vorlan::Asset NewSizes = ReadyAsset();
    // Sizes and time change while checksum and state stay, which must not make the entry stale.
    NewSizes.TotalSize = NewSizes.CurrentSize = 2000;
    NewSizes.LastModified += 60;

    QTest::newRow("asset, unchanged") << false << ReadyAsset() << 1;
    QTest::newRow("asset, checksum changed") << false << NewChecksum << 2;
    QTest::newRow("asset, sizes and time changed") << false << NewSizes << 1;
    QTest::newRow("path, unchanged") << true << ReadyAsset() << 1;
    QTest::newRow("path, checksum changed") << true << NewChecksum << 2;
    // There is no such row for a look-up by asset, because an asset in the processing state gets
    // null there instead of a new read.
    QTest::newRow("path, state changed") << true << NewState << 2;
    QTest::newRow("path, sizes and time changed") << true << NewSizes << 1;
}

void TestMetadataCache::validityRule()
{
    QFETCH(bool, ByPath);
    QFETCH(Vorlan::Asset, Changed);
    QFETCH(int, ReadsAfter);

    MetadataCache Cache(GUIDA);
    // Picks the overload. By path the cache sees the change only through the unit's list, which is
    // why PutAsset comes before the second look-up.
    auto Look = [&](const Vorlan::Asset& A) { return ByPath ? Cache.LookupAsset(A.FullPath) : Cache.LookupAsset(A); };

    QVERIFY(Look(ReadyAsset()));
    QCOMPARE(MetadataReads(), 1);
    VorlanSim::PutAsset(IPA, Changed);
    QVERIFY(Look(Changed));
    QCOMPARE(MetadataReads(), ReadsAfter);
    // Whatever was read last now answers.
    QVERIFY(Look(Changed));
    QCOMPARE(MetadataReads(), ReadsAfter);
}

void TestMetadataCache::unservableAssetIsNotRead_data()
{
    QTest::addColumn<Vorlan::Asset>("Unservable");

    // Has a checksum, so it is the ingesting state alone that rules it out.
    QTest::newRow("ingesting") << MakeAsset(IncomingPath, "c3", Vorlan::VORLAN_ASSETSTATE_INGESTING, 100);
    QTest::newRow("ready without checksum") << MakeAsset(ReadyPath, "", Vorlan::VORLAN_ASSETSTATE_READY);
    QTest::newRow("processing") << MakeAsset(ReadyPath, "c1", Vorlan::VORLAN_ASSETSTATE_PROCESSING);
    QTest::newRow("error") << MakeAsset(ReadyPath, "c1", Vorlan::VORLAN_ASSETSTATE_ERROR);
}

void TestMetadataCache::unservableAssetIsNotRead()
{
    QFETCH(Vorlan::Asset, Unservable);

    MetadataCache Cache(GUIDA);
    // Even an entry made for this very asset by path is not served.
    VorlanSim::PutAsset(IPA, Unservable);
    // By path the metadata is read whatever the asset's state or checksum.
    QVERIFY(Cache.LookupAsset(Unservable.FullPath));
    QCOMPARE(MetadataReads(), 1);
    QCOMPARE(ListReads(), 1);

    // By asset the answer is null without asking the unit: both counts below stay at 1.
    QVERIFY(!Cache.LookupAsset(Unservable));
    QCOMPARE(MetadataReads(), 1);
    QCOMPARE(ListReads(), 1);
    QCOMPARE(Registry->LiveHandleCount(), 0);
}

void TestMetadataCache::byPathFollowsIngest()
{
    MetadataCache Cache(GUIDA);

    // Without a checksum nothing ever hits.
    QVERIFY(Cache.LookupAsset(IncomingPath));
    QVERIFY(Cache.LookupAsset(IncomingPath));
    // Two look-ups by path, each with its own list read and its own metadata read.
    QCOMPARE(MetadataReads(), 2);
    QCOMPARE(ListReads(), 2);

    Vorlan::Asset Done = MakeAsset(IncomingPath, "c3", Vorlan::VORLAN_ASSETSTATE_INGESTING, 100);
    VorlanSim::PutAsset(IPA, Done);
    QVERIFY(Cache.LookupAsset(IncomingPath));
    QVERIFY(Cache.LookupAsset(IncomingPath));
    // Now that there is a checksum, the first look-up reads and the second hits, 2 + 1 = 3,
    // although the asset is still ingesting.
    QCOMPARE(MetadataReads(), 3);

    Done.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    Done.CurrentSize = Done.TotalSize;
    VorlanSim::PutAsset(IPA, Done);
    QVERIFY(Cache.LookupAsset(IncomingPath));
    // The checksum is still c3; the change of state alone caused the fourth read.
    QCOMPARE(MetadataReads(), 4);
    // The entry made by path serves a look-up by asset as well.
    QVERIFY(Cache.LookupAsset(Done));
    QCOMPARE(MetadataReads(), 4);
}

void TestMetadataCache::pathNotOnUnit_data()
{
    QTest::addColumn<QString>("Path");

    QTest::newRow("missing") << "C:\\Assets\\missing.mov";
    // Paths are compared exactly, including letter case and trailing blanks.
    QTest::newRow("other letter case") << "c:\\assets\\ready.mov";
    QTest::newRow("trailing blank") << "C:\\Assets\\ready.mov ";
    QTest::newRow("file name only") << "ready.mov";
    QTest::newRow("empty") << "";
}

void TestMetadataCache::pathNotOnUnit()
{
    QFETCH(QString, Path);

    MetadataCache Cache(GUIDA);
    QVERIFY(!Cache.LookupAsset(Path.toStdString()));
    QCOMPARE(ListReads(), 1);
    // The path is first sought in the unit's list, and when it is not there no metadata is asked
    // for.
    QCOMPARE(MetadataReads(), 0);
}

void TestMetadataCache::refusedReadKeepsOlderEntry()
{
    MetadataCache Cache(GUIDA);
    QVERIFY(Cache.LookupAsset(ReadyAsset()));
    QCOMPARE(MetadataReads(), 1);

    Vorlan::Asset Replaced = ReadyAsset();
    Replaced.Checksum = "c2";
    VorlanSim::PutAsset(IPA, Replaced);
    // One refusal for each of the two look-ups below, by asset and by path.
    VorlanSim::FailNext(IPA, "ReadAssetMetadata", 2);
    QVERIFY(!Cache.LookupAsset(Replaced));
    QVERIFY(!Cache.LookupAsset(ReadyPath));
    // One good read and two refused ones.
    QCOMPARE(MetadataReads(), 3);

    // The older entry still answers for the asset as it was.
    QVERIFY(Cache.LookupAsset(ReadyAsset()));
    QCOMPARE(MetadataReads(), 3);
    // A refused read left nothing behind, so the next look-up asks again.
    QVERIFY(Cache.LookupAsset(Replaced));
    QVERIFY(Cache.LookupAsset(Replaced));
    // The first of the two look-ups reads, the second hits: 3 + 1 = 4.
    QCOMPARE(MetadataReads(), 4);
}

void TestMetadataCache::failuresGiveNull_data()
{
    QTest::addColumn<QString>("Failure");
    // Whether the look-up by asset, made after the one by path, still gets a result. The look-up
    // by path fails in each of these cases.
    QTest::addColumn<bool>("AssetServed");
    QTest::addColumn<int>("Reads");

    QTest::newRow("unit not in the registry") << "unknown" << false << 0;
    QTest::newRow("session dropped") << "dropped" << false << 0;
    // The look-up by path uses up the single refusal. The one by asset needs no list, so it reads
    // the metadata as usual.
    QTest::newRow("asset list refused") << "list refused" << true << 1;
    // The attempt is counted although it fails, hence one read without a result.
    QTest::newRow("unit off line") << "offline" << false << 1;
}

void TestMetadataCache::failuresGiveNull()
{
    QFETCH(QString, Failure);
    QFETCH(bool, AssetServed);
    QFETCH(int, Reads);

    std::string GUID = GUIDA;
    if (Failure == "unknown")
        GUID = "guid-x";
    else if (Failure == "dropped")
        QVERIFY(Registry->DeleteSessionByGUID(GUIDA));
    else if (Failure == "list refused")
        VorlanSim::FailNext(IPA, "GetAssets", 1);
    else
        VorlanSim::SetOnline(IPA, false);

    MetadataCache Cache(GUID);
    QVERIFY(!Cache.LookupAsset(ReadyPath));
    // Without a list the look-up by path stops before it asks for metadata.
    QCOMPARE(MetadataReads(), 0);
    QCOMPARE(bool(Cache.LookupAsset(ReadyAsset())), AssetServed);
    QCOMPARE(MetadataReads(), Reads);
    QCOMPARE(Registry->LiveHandleCount(), 0);
}

void TestMetadataCache::batchSharesOneListRead_data()
{
    QTest::addColumn<QString>("Case");

    QTest::newRow("look-ups by path") << "paths";
    QTest::newRow("nested batches") << "nested";
    QTest::newRow("list refused") << "refused";
    QTest::newRow("path not on the unit") << "missing";
}

// Within a batch the look-ups by path read the unit's list once, at the first of them; after the
// batch each reads it again, and sees the unit's changes.
void TestMetadataCache::batchSharesOneListRead()
{
    QFETCH(QString, Case);
    MetadataCache Cache(GUIDA);
    if (Case == "refused")
        VorlanSim::FailNext(IPA, "GetAssets", 1);
    {
        MetadataCache::Batch Outer(Cache);
        // Opening a batch reads nothing by itself.
        QCOMPARE(ListReads(), 0);
        // In this case the missing path comes first and triggers the batch's one list read, which
        // the later look-ups then share.
        if (Case == "missing")
            QVERIFY(!Cache.LookupAsset(std::string("C:\\Assets\\missing.mov")));
        // A refusal holds for the whole batch: the list is not asked for again, so later look-ups
        // by path fail too although the unit would answer by then.
        const bool Served = Case != "refused";
        QCOMPARE(bool(Cache.LookupAsset(ReadyPath)), Served);
        {
            // Destroyed at the end of this block, while Outer goes on.
            std::unique_ptr<MetadataCache::Batch> Inner;
            if (Case == "nested")
                Inner = std::make_unique<MetadataCache::Batch>(Cache);
            QCOMPARE(bool(Cache.LookupAsset(IncomingPath)), Served);
            QCOMPARE(bool(Cache.LookupAsset(ReadyPath)), Served);
        }
        // A look-up by asset needs no list.
        QCOMPARE(bool(Cache.LookupAsset(ReadyAsset())), true);
        QCOMPARE(ListReads(), 1);
        // Ingesting without a checksum, it is read from the unit at every look-up all the same.
        QCOMPARE(MetadataReads(), Served ? 2 : 1);
        // After the inner batch has ended, the outer one must still have its list, so the count
        // below stays at 1.
        QCOMPARE(bool(Cache.LookupAsset(IncomingPath)), Served);
        QCOMPARE(ListReads(), 1);
    }
    QCOMPARE(Registry->LiveHandleCount(), 0);

    Vorlan::Asset Replaced = ReadyAsset();
    Replaced.Checksum = "c2";
    VorlanSim::PutAsset(IPA, Replaced);
    QVERIFY(Cache.LookupAsset(ReadyPath));
    // The first look-up after the batch reads the list anew and so finds the new checksum.
    QCOMPARE(ListReads(), 2);
    // Taken at this point because the total so far differs between the cases.
    const int Reads = MetadataReads();
    QVERIFY(Cache.LookupAsset(ReadyPath));
    QCOMPARE(ListReads(), 3);
    // The list was read again, but c2 is already cached, so no metadata read is added.
    QCOMPARE(MetadataReads(), Reads);
}

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestMetadataCache)
#include "tst_metadatacache.moc"
