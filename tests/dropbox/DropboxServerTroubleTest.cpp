// A fault on the service's side passes more often than not: calls that may run twice are sent
// again, with the waits the test lets pass, and the user hears of a fault that stays.

#include "DropboxTaskFixture.h"

#include "platform/Localizer.h"
#include "support/RetryingLoop.h"

namespace {

struct DropboxServerTroubleTest : DropboxTaskFixture {
    DropboxServerTroubleTest()
    {
        makeActive();
        fake.putFile("/Maps/Plan.twkx", "plan");
        fake.clearLog();
    }

    bool driveUntil(const std::function<bool()>& condition)
    {
        return runPastRetries(engine, scheduler, condition, 10, 20);
    }
};

LoopbackReply serverFault(int status)
{
    return LoopbackReply::text(status, "Internal Server Error");
}

} // namespace

// A map opened for the first time has no copy here to fall back on: a download that fails is said in
// a notice and kept as a line of the activity pane, whatever way it failed, naming the file, and
// leaves nothing.
TEST_F(DropboxServerTroubleTest, ADownloadIsSentAgainAfterAPassingFaultAndAFaultThatStaysIsSaidInWords)
{
    struct Case {
        const char* name;
        std::function<void(FakeDropboxServer&)> arrange;
        size_t downloads;
        bool opens;
        std::string told;
        // The file's name; "Plan<row>.twkx" when empty.
        std::string file = {};
    };
    const std::string gaveUp = formatText(localized("db_server_error_retried"), {"500", "4"});
    const std::string openFailed = localized("error_title_error_opening_document") + " | ";
    auto notDownloaded = [&](const std::string& file, const std::string& why) {
        return openFailed + localizedFormat("cloud_download_failed", {file, why}) + " | 2";
    };
    // As the service answers a file it keeps from this app.
    const LoopbackReply restricted = LoopbackReply::json(
        409,
        R"({"error_summary": "path/restricted_content/..", "error": {".tag": "path", "path": {".tag": )"
        R"("restricted_content"}}})");
    const LoopbackReply notFound = LoopbackReply::json(
        409, R"({"error_summary": "path/not_found/...", "error": {".tag": "path", "path": {".tag": "not_found"}}})");
    // The longest name a file system of the cache takes.
    const std::string longest = std::string(250, 'L') + ".twkx";
    // The service gives 545 bytes for the file, and 272 of them come.
    auto cutShort = [](HttpHeaders headers, bool chunked) {
        LoopbackReply reply = LoopbackReply::streamed(200, "plan", 272);
        reply.chunked = chunked;
        reply.headers = std::move(headers);
        reply.headers.emplace_back("Dropbox-API-Result",
                                   R"({".tag":"file","name":"Plan.twkx","path_lower":"/maps/plan.twkx",)"
                                   R"("path_display":"/Maps/Plan.twkx","id":"id:9","rev":"a1b2c3d4e",)"
                                   R"("size":545,"server_modified":"2024-05-01T10:00:00Z"})");
        return [reply](FakeDropboxServer& server) { server.answerNext("files/download", reply); };
    };
    auto shortOf = [&](const char* name) {
        return openFailed + localizedFormat("http_download_short", {name, "545 bytes", "272 bytes"}) + " | 2";
    };
    // The fault that stays comes last: its answers are not all used up.
    const std::vector<Case> cases = {
        {"short of the service's size, in good order", cutShort({}, true), 1, false, shortOf("Plan1.twkx")},
        {"short of its length, the connection cut", cutShort({{"Content-Length", "545"}}, false), 1, false,
         shortOf("Plan2.twkx")},
        {"one 500", [](auto& server) { server.answerNext("files/download", serverFault(500)); }, 2, true, ""},
        {"502 then 504",
         [](auto& server) {
             server.answerNext("files/download", serverFault(502));
             server.answerNext("files/download", serverFault(504));
         },
         3, true, ""},
        {"503 with Retry-After", [](auto& server) { server.failNext("files/download", 503, 1, 2); }, 2, true, ""},
        {"409 with the service's error", [&](auto& server) { server.answerNext("files/download", restricted); }, 1,
         false, notDownloaded("Plan6.twkx", "path/restricted_content/..")},
        {"not_found", [&](auto& server) { server.answerNext("files/download", notFound); }, 1, false,
         notDownloaded("Plan7.twkx", localized("db_file_not_found"))},
        {"500 four times, a name of 255 bytes",
         [](auto& server) { server.answerNext("files/download", serverFault(500), 4); }, 4, false,
         notDownloaded(longest, gaveUp), longest},
        {"500 that stays", [](auto& server) { server.answerNext("files/download", serverFault(500), 100); }, 4, false,
         notDownloaded("Plan9.twkx", gaveUp)},
        // The sign-in is gone with it: nothing comes after.
        {"the sign-in revoked", [](auto& server) { server.invalidateAccessTokens(); }, 1, false,
         localized("db_disconnected_state") + " | " + localized("dropbox_reauthentication_required") + " | 2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string dbPath = "/Maps/" + (c.file.empty() ? "Plan" + std::to_string(n) + ".twkx" : c.file);
        fake.putFile(dbPath, "plan");
        c.arrange(fake);
        fake.clearLog();
        told.shown.clear();
        FeedbackCenter::feedbackCenter().clearFeedbackItems();
        editor->log.clear();

        service->openMindMap(dbPath, {});
        ASSERT_TRUE(driveUntil([&] { return service->userTaskCount() == 0; }));
        EXPECT_EQ(opened(dbPath), c.opens);
        EXPECT_EQ(fake.requestsTo("files/download").size(), c.downloads);
        if (c.told.empty()) {
            EXPECT_TRUE(told.shown.empty());
            EXPECT_EQ(readTestFile(cacheFile(dbPath)), "plan");
        } else {
            EXPECT_EQ(told.shown, std::vector<std::string>{c.told});
            EXPECT_FALSE(std::filesystem::exists(cacheFile(dbPath)));
            EXPECT_EQ(service->fileInfo().get(dbPath), nullptr);
            // Where the user finds it once the notice has gone.
            const auto& logged = FeedbackCenter::feedbackCenter().items();
            if (c.told.rfind(openFailed, 0) == 0) {
                ASSERT_FALSE(logged.empty());
                EXPECT_EQ(logged.front()->title() + " | " + logged.front()->message() + " | " +
                              std::to_string(logged.front()->state()),
                          c.told);
            }
        }
        const std::filesystem::path folder = std::filesystem::path(cacheFile(dbPath)).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".download"), std::string::npos) << entry.path();
    }
}

TEST_F(DropboxServerTroubleTest, AMoveThatMightHaveBeenDoneIsNotSentTwice)
{
    syncedFile("/Maps/Plan.twkx", "plan");
    fake.answerNext("files/move_v2", serverFault(500));
    service->moveSourcePath("/Maps/Plan.twkx", "/Maps/Moved.twkx", false);
    ASSERT_TRUE(driveUntil([&] { return service->userTaskCount() == 0; }));
    EXPECT_EQ(fake.requestsTo("files/move_v2").size(), 1u);
    EXPECT_EQ(fake.fileContents("/Maps/Plan.twkx"), "plan");
    EXPECT_TRUE(std::filesystem::exists(cacheFile("/Maps/Plan.twkx")));
}

// A download without end is cut off where the size the service gave for the file ends: the user
// hears why, the copy kept earlier stays as it was, nothing of the download is left, and the next
// download comes whole.
TEST_F(DropboxServerTroubleTest, ADownloadWithoutEndIsCutOffAndTheCopyKeptEarlierStays)
{
    const std::string dbPath = "/Maps/Endless.twkx";
    fake.putFile(dbPath, "plan v2");
    const std::string cache = syncedFile(dbPath, "plan v1");
    LoopbackReply endless = LoopbackReply::streamed(200, "", LoopbackReply::Endless);
    endless.headers = {{"Dropbox-API-Result",
                        R"({".tag":"file","name":"Endless.twkx","path_lower":"/maps/endless.twkx",)"
                        R"("path_display":"/Maps/Endless.twkx","id":"id:9","rev":"a1b2c3d4e",)"
                        R"("size":7,"server_modified":"2024-05-01T10:00:00Z"})"}};
    fake.answerNext("files/download", endless);
    fake.clearLog();
    // Changed on another device: the copy kept here is brought up to date.
    auto bringUp = [&] {
        service->highPrioritySynchronizeFile(dbPath);
        return driveUntil([&] { return !fake.requestsTo("files/download").empty() && engine.activeCount() == 0; });
    };
    ASSERT_TRUE(bringUp());
    EXPECT_EQ(fake.requestsTo("files/download").size(), 1u) << "an answer too long comes again as long";
    const std::string cutOff = localizedFormat("http_download_too_large", {"Endless.twkx", "7 bytes"});
    EXPECT_EQ(
        told.shown,
        std::vector<std::string>{localized("dropbox_synchronization_error") + " | " + cutOff + "\n" + dbPath + " | 2"});
    EXPECT_EQ(readTestFile(cache), "plan v1");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(cache).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".download"), std::string::npos) << entry.path();

    fake.clearLog();
    ASSERT_TRUE(bringUp());
    EXPECT_EQ(readTestFile(cache), "plan v2");
}

// A download that ends short of the size the service gave for the file, in good order or with the
// connection, leaves the copy kept earlier as it was, and the user hears why.
TEST_F(DropboxServerTroubleTest, ADownloadShortOfItsSizeLeavesTheCopyKeptEarlier)
{
    const std::string dbPath = "/Maps/Short.twkx";
    fake.putFile(dbPath, "plan v2");
    const std::string cache = syncedFile(dbPath, "plan v1");
    const std::string result = R"({".tag":"file","name":"Short.twkx","path_lower":"/maps/short.twkx",)"
                               R"("path_display":"/Maps/Short.twkx","id":"id:9","rev":"a1b2c3d4e",)"
                               R"("size":7,"server_modified":"2024-05-01T10:00:00Z"})";
    for (const bool chunked : {true, false}) {
        SCOPED_TRACE(chunked ? "in chunks" : "until the connection ends");
        LoopbackReply cut = LoopbackReply::streamed(200, "plan", 4);
        cut.chunked = chunked;
        cut.headers = {{"Dropbox-API-Result", result}};
        fake.answerNext("files/download", cut);
        fake.clearLog();
        told.shown.clear();
        service->highPrioritySynchronizeFile(dbPath);
        ASSERT_TRUE(
            driveUntil([&] { return !fake.requestsTo("files/download").empty() && engine.activeCount() == 0; }));
        const std::string cutShort = localizedFormat("http_download_short", {"Short.twkx", "7 bytes", "4 bytes"});
        EXPECT_EQ(told.shown,
                  std::vector<std::string>{localized("dropbox_synchronization_error") + " | " + cutShort + "\n" +
                                           dbPath + " | 2"});
        EXPECT_EQ(readTestFile(cache), "plan v1");
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(cache).parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".download"), std::string::npos) << entry.path();
    }
}
