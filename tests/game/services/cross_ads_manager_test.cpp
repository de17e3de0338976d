// CrossAdsManager receiving the list and filling the video cache from a
// real server on 127.0.0.1: what is stored and downloaded, what is fetched
// again, the quirks of the value, and every fault of a download.
#include "game/services/cross_ads_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "game/progress/owned_keys.h"
#include "tests/game/services/cross_ads_fixture.h"

namespace crossadstest {
namespace {

using engine::log::Level;

// Entries are separated by ";" and their fields by "-", in the order id, video address, game
// address, name. Storage goes by position from 0, while the cache file is named after the id, so
// the entry with id 1 is stored at 0 and its video is in cache1.mp4.
TEST_F(CrossAdsTest, TwoEntriesAreStoredCountedAndDownloadedToTheirCacheFiles) {
    CrossAdsManager& manager = Manager();
    manager.InitCrossAds("1-" + VideoUrl("one") + "-B-First;2-" + VideoUrl("two") + "-D-Second");
    EXPECT_TRUE(log.Contains(Level::Info, "Init Cross Ads"));
    ASSERT_TRUE(WaitForDownloads(2));

    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 2);
    EXPECT_EQ(CrossAdsKeys::LoadCrossAdsInfo(0), R"({"id":1,"videoUrl":")" + VideoUrl("one") +
                                                     R"(","gameUrl":"B","gameName":"First"})");
    EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(1),
              (CrossAdsInfo{2, VideoUrl("two"), "D", "Second"}));
    EXPECT_EQ(ReadFile(dataDir / "cache1.mp4"), "video one");
    EXPECT_EQ(ReadFile(dataDir / "cache2.mp4"), "video two");
    // The full list of files is compared, so a temporary file left behind by a download would fail
    // here.
    EXPECT_EQ(FilesIn(dataDir), (std::vector<std::string>{"cache1.mp4", "cache2.mp4"}));
    EXPECT_TRUE(log.Contains(Level::Info, "Downloading..." + VideoUrl("one")));
    EXPECT_TRUE(log.Contains(Level::Info, "Downloading..." + VideoUrl("two")));
    EXPECT_EQ(manager.listCrossAdsInfo.size(), 2u);
    EXPECT_EQ(manager.downloadsRunning(), 0);
}

// A position is fetched when its stored entry has another id or its cache file is gone. Each case
// prepares one such state and compares the fetched positions, the requests the server saw and the
// file contents, which tell a kept file ("cached one") from a new one ("video one").
TEST_F(CrossAdsTest, OnlyPositionsWithoutTheirVideoInTheCacheAreFetchedAgain) {
    struct Case {
        const char* what;
        bool secondFileMissing;
        int storedFirstId;
        std::vector<int> fetchedPositions;
    };
    // Positions count from 0: removing cache2.mp4 affects position 1, and storing id 7 in place of
    // 1 affects position 0.
    const Case cases[] = {
        {"both cached (the next run)", false, 1, {}},
        {"a cache file removed", true, 1, {1}},
        {"another id stored at a position", false, 7, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        const CrossAdsInfo first{1, VideoUrl("one"), "B", "First"};
        const CrossAdsInfo second{2, VideoUrl("two"), "D", "Second"};
        // Written directly instead of through Cache, which names the file after the stored id.
        // With id 7 it would write cache7.mp4, while this case needs cache1.mp4 to exist and still
        // be fetched again.
        std::ofstream(dataDir / "cache1.mp4") << "cached one";
        CrossAdsManager::SaveCrossAdsInfo(
            CrossAdsInfo{c.storedFirstId, first.videoUrl, "B", "First"}, 0);
        Cache(second, 1, "cached two");
        if (c.secondFileMissing) fs::remove(dataDir / "cache2.mp4");
        finished.clear();
        videoRequests = 0;
        log.Clear();

        CrossAdsManager& manager = Manager();
        // The manager lives on from case to case, so its list is emptied before the next value is
        // read.
        manager.listCrossAdsInfo.clear();
        manager.InitCrossAds("1-" + first.videoUrl + "-B-First;2-" + second.videoUrl + "-D-Second");
        ASSERT_TRUE(WaitForDownloads(c.fetchedPositions.size()));
        // When nothing is to be fetched, the wait above returns at once. These frames give an
        // unwanted download the chance to start and be counted.
        for (int i = 0; i < 5; ++i) engine.Frame();

        std::vector<int> fetched;
        // At most one position is fetched per case, so the order in which downloads finish does
        // not matter.
        for (const Finished& f : finished) fetched.push_back(f.position);
        EXPECT_EQ(fetched, c.fetchedPositions);
        EXPECT_EQ(videoRequests, static_cast<int>(c.fetchedPositions.size()));
        EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(0), first);
        EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(1), second);
        EXPECT_EQ(ReadFile(dataDir / "cache1.mp4"),
                  c.storedFirstId == 1 ? "cached one" : "video one");
        EXPECT_EQ(ReadFile(dataDir / "cache2.mp4"),
                  c.secondFileMissing ? "video two" : "cached two");
        EXPECT_EQ(log.ContainsFragment(Level::Info, "Downloading..."), !fetched.empty());
    }
}

TEST_F(CrossAdsTest, TheValueIsReadWithoutEscapes) {
    CrossAdsManager& manager = Manager();
    // A value that the list below could not produce, so an overwritten total would be noticed.
    CrossAdsManager::SetCrossAdsTotal(5);

    // A trailing ";" ends the parse before the total is stored: nothing is fetched.
    manager.InitCrossAds("1-" + VideoUrl("one") + "-B-First;");
    for (int i = 0; i < 30; ++i) engine.Frame();
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 5);
    EXPECT_EQ(manager.listCrossAdsInfo,
              (std::vector<CrossAdsInfo>{{1, VideoUrl("one"), "B", "First"}}));
    EXPECT_EQ(videoRequests, 0);
    EXPECT_FALSE(CrossAdsManager::LoadCrossAdsInfo(0));

    // A hyphen cuts the address: "/video/split-me" is fetched as "/video/split".
    manager.listCrossAdsInfo.clear();
    // Splits into "3", the address up to "split", "me", "G" and "Name". The second half of the
    // address becomes the game address, "G" becomes the name, and the fifth part is dropped.
    manager.InitCrossAds("3-" + VideoUrl("split-me") + "-G-Name");
    ASSERT_TRUE(WaitForDownloads(1));
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 1);
    EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(0),
              (CrossAdsInfo{3, VideoUrl("split"), "me", "G"}));
    EXPECT_EQ(ReadFile(dataDir / "cache3.mp4"), "video split");
}

// Puts one entry and a total in place first, so that an empty value clearing them would be seen.
TEST_F(CrossAdsTest, AnEmptyValueChangesNothing) {
    CrossAdsManager& manager = Manager();
    Cache(CrossAdsInfo{4, "http://127.0.0.1:1/x", "G", "Kept"}, 0, "kept");
    CrossAdsManager::SetCrossAdsTotal(1);
    manager.InitCrossAds("");
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 1);
    EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(0)->gameName, "Kept");
    EXPECT_TRUE(manager.listCrossAdsInfo.empty());
}

// The stored text is cut off and has a word where the id should be. Loading it gives no entry and
// logs an error, and a later list simply downloads and stores over it.
TEST_F(CrossAdsTest, StoredTextThatCannotBeReadCountsAsNoEntry) {
    CrossAdsKeys::SaveCrossAdsInfo(0, "{\"id\": \"one\"");
    EXPECT_FALSE(CrossAdsManager::LoadCrossAdsInfo(0));
    EXPECT_TRUE(log.Contains(Level::Error, "Can't load Cross Ads Info"));

    Manager().InitCrossAds("1-" + VideoUrl("one") + "-B-First");
    ASSERT_TRUE(WaitForDownloads(1));
    EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(0)->id, 1);
}

// The server holds every answer at a gate, so running downloads cannot finish and free their
// places. That makes the limit visible as a steady number, seen from the manager and from the
// server alike.
TEST_F(CrossAdsTest, ALongListIsFetchedAFewVideosAtATime) {
    testhttp::Gate& gate = held;
    server.server.Get(R"(/held/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        // Raised before the gate, so a handler that has arrived there is already counted.
        ++inFlight;
        gate.Pass();
        --inFlight;
        res.set_content("video " + req.matches[1].str(), "video/mp4");
    });
    std::string value;
    // Must be larger than the number of parallel places, or no download would have to wait.
    const int count = 12;
    for (int id = 1; id <= count; ++id)
        value += (id > 1 ? ";" : "") + std::to_string(id) + "-" +
                 server.Url("/held/" + std::to_string(id)) + "-G-Game";
    CrossAdsManager& manager = Manager();
    manager.InitCrossAds(value);
    const int places = static_cast<int>(CrossAdsManager::kMaxParallelDownloads);
    // The frame limit keeps a manager that never reaches the number from looping forever; the
    // assertion below then reports it.
    for (int frame = 0; frame < 10 && manager.downloadsRunning() < places; ++frame)
        engine.Frame();  // the list is read and the first downloads start
    ASSERT_EQ(manager.downloadsRunning(), places);
    // The manager counts a download as soon as it starts, but its request reaches the server a
    // little later. Without this wait, inFlight could still be too low when compared.
    gate.WaitForArrivals(places);
    engine.RunFrames(10);  // while all places are taken, no other download starts
    EXPECT_EQ(manager.downloadsRunning(), places);
    EXPECT_EQ(inFlight, places);
    EXPECT_EQ(videoRequests, 0) << "the held videos are on their own path";
    // From here on the gate lets requests through, so the remaining downloads take the places as
    // they become free.
    gate.Open();
    ASSERT_TRUE(WaitForDownloads(count));
    for (int id = 1; id <= count; ++id)
        EXPECT_EQ(ReadFile(dataDir / ("cache" + std::to_string(id) + ".mp4")),
                  "video " + std::to_string(id));
}

// Two limits are tested with the same steps: the number of entries taken from the list and the
// bytes the cache may hold. A download turned away for lack of room still counts as ended, so the
// wait is for the number of entries, not the number of files.
TEST_F(CrossAdsTest, AListPastTheCapIsCutAndTheCacheStaysWithinItsBudget) {
    struct Case {
        const char* what;
        int entries;
        int64_t cacheBytes;
        int downloaded;  ///< Videos of 7 or 8 bytes ("video 1", "video 12").
    };
    // The first case has 96 MiB of room, so only the entry cap matters. In the second, three
    // videos of 7 bytes make 21 and fit into 22, while a fourth would need 28.
    const Case cases[] = {
        {"3,000 entries", 3000, 96 << 20, CrossAdsManager::kMaxEntries},
        {"a cache room for three videos", 5, 22, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder for each case, so that files of the previous one do not count towards
        // the budget.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        ServicesEnvironment::Current().crossAdsMaxCacheBytes = c.cacheBytes;
        finished.clear();
        videoRequests = 0;
        std::string value;
        for (int id = 1; id <= c.entries; ++id)
            value += (id > 1 ? ";" : "") + std::to_string(id) + "-" + VideoUrl(std::to_string(id)) +
                     "-G-Game";
        CrossAdsManager& manager = Manager();
        manager.listCrossAdsInfo.clear();
        manager.InitCrossAds(value);
        const size_t expected =
            static_cast<size_t>(std::min(c.entries, CrossAdsManager::kMaxEntries));
        ASSERT_TRUE(WaitForDownloads(expected));
        EXPECT_EQ(finished.size(), expected);
        EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), static_cast<int>(expected));
        // Counted from the files on disk rather than from what the manager reports.
        int cached = 0;
        uintmax_t bytes = 0;
        for (const std::string& name : FilesIn(dataDir, "cache")) {
            ++cached;
            bytes += fs::file_size(dataDir / name);
        }
        EXPECT_EQ(cached, c.downloaded);
        EXPECT_LE(bytes, static_cast<uintmax_t>(c.cacheBytes));
        int full = 0;
        // Adds 1 for each download that ended with this error. Five entries with three files kept
        // leave 5 - 3 = 2.
        for (const Finished& f : finished) full += f.error == "the video cache is full";
        EXPECT_EQ(full, static_cast<int>(expected) - c.downloaded);
    }
}

// Every case starts with a readable entry at position 0 and its file, then offers a different
// entry whose download fails. Afterwards the old entry and cache9.mp4 must be all there is, so a
// failure may neither store the new entry nor leave part of a file.
TEST_F(CrossAdsTest, AFailedDownloadStoresNothingLeavesNoFileAndKeepsTheEarlierEntry) {
    // Small limits keep the test quick: the 64 KiB answer is well past 4096 bytes, and the held
    // answer times out after 400 ms.
    ServicesEnvironment::Current().crossAdsMaxVideoBytes = 4096;
    ServicesEnvironment::Current().crossAdsDownloadTimeoutMs = 400;
    server.server.Get("/missing",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    testhttp::Gate& never = held;  // opened only once the cases are over
    server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        never.Pass();
        res.set_content("late", "video/mp4");
    });
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1000 bytes, sends 10 and then breaks off, so the client can tell that the file
        // is incomplete.
        res.set_content_provider(1000, "video/mp4",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;  // hangs up early
                                     sink.write("0123456789", 10);
                                     return true;
                                 });
    });
    server.server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
        // The redirect must not be followed: the download ends with the 302 itself as its error.
        res.set_redirect("file:///etc/passwd");
    });
    server.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(64 * 1024, 'x'), "video/mp4");
    });
    // Started and stopped again to obtain an address at which no server is listening any more.
    testhttp::LocalServer closed;
    ASSERT_TRUE(closed.Start());
    const std::string refused = closed.Url("/video/one");
    closed.Stop();

    struct Case {
        const char* what;
        std::string url;
        const char* error;
    };
    const Case cases[] = {
        {"refused", refused, "Couldn't connect to server"},
        {"404", server.Url("/missing"), "answer 404"},
        {"500", server.Url("/broken"), "answer 500"},
        {"slow", server.Url("/slow"), "Timeout was reached"},
        {"cut short", server.Url("/cut"), "Transferred a partial file"},
        {"redirect to a file", server.Url("/redirect"), "answer 302"},
        {"huge", server.Url("/huge"), "answer larger than 4096 bytes"},
        {"not a web address", "file:///etc/passwd", "not an http or https address"},
    };
    CrossAdsManager& manager = Manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Id 9 differs from the offered id 1, so the position counts as changed and a download is
        // attempted.
        const CrossAdsInfo earlier{9, VideoUrl("nine"), "G", "Earlier"};
        Cache(earlier, 0, "earlier");
        finished.clear();
        log.Clear();
        manager.listCrossAdsInfo.clear();
        manager.InitCrossAds("1-" + c.url + "-G-New");
        ASSERT_TRUE(WaitForDownloads(1));

        // The expected text only has to occur somewhere in the error.
        EXPECT_NE(finished[0].error.find(c.error), std::string::npos) << finished[0].error;
        EXPECT_TRUE(log.Contains(Level::Info, "Download Error: " + finished[0].error));
        EXPECT_FALSE(log.Contains(Level::Info, "Completed Download!"));
        EXPECT_EQ(CrossAdsManager::LoadCrossAdsInfo(0), earlier);
        EXPECT_EQ(FilesIn(dataDir), (std::vector<std::string>{"cache9.mp4"}));
    }
    // Lets the handler that still holds the "/slow" request finish.
    never.Open();
}

// Both downloads are stopped halfway, with part of a file on disk, before the scene is destroyed.
// Quitting must abort them, remove both files and store nothing, all while the server is still
// holding its answers.
TEST_F(CrossAdsTest, QuittingDuringADownloadLeavesNoFileAndWaitsForNoServer) {
    // Ten minutes, so that a timeout cannot be what ends the downloads.
    ServicesEnvironment::Current().crossAdsDownloadTimeoutMs = 600000;
    testhttp::Gate& gate = held;
    server.server.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
            // The first call comes with offset 0 and sends four bytes; the next has a larger
            // offset and waits at the gate.
            if (offset > 0) {
                gate.Pass();  // the rest never comes while the game runs
                answered = true;
                return false;
            }
            sink.write("part", 4);
            parts.Add();
            return true;
        });
    });
    Manager().InitCrossAds("1-" + server.Url("/trickle") + "-G-Name;2-" + server.Url("/trickle") +
                           "-G-Other");
    // Runs frames until both downloads have started, with a limit so that a failure to start ends
    // in the assertion below.
    for (int frame = 0; frame < 10 && Manager().downloadsRunning() < 2; ++frame) engine.Frame();
    ASSERT_EQ(Manager().downloadsRunning(), 2);
    // First both parts have been sent, then both handlers stand at the gate, so the server has
    // nothing more to send while the quit is tested.
    parts.WaitFor(2);
    gate.WaitForArrivals(2);
    EXPECT_EQ(FilesIn(dataDir, "cache").size(), 2u) << "both partial files";
    scene().DestroyAll();
    // The flag is raised only behind the gate, so it has to be read before the gate is opened.
    EXPECT_FALSE(answered) << "quitting waited for the server";
    gate.Open();
    EXPECT_TRUE(FilesIn(dataDir).empty());
    EXPECT_FALSE(CrossAdsManager::LoadCrossAdsInfo(0));
}

}  // namespace
}  // namespace crossadstest
