// CrossAdsManager: the cross-promotion service (a SingletonServices placed
// in the main scene).
//
// InitCrossAds takes the remote value "ad_inhouse" (format in
// cross_ads_info.h); its parse step, run from the manager's per-frame step,
// stores the count in "CROSS_ADS_TOTAL" and starts a download for every
// position whose stored entry ("CROSS_ADS_INFO" + position) has another id
// or whose video is not in the cache yet. Each download is a timed task that
// waits, frame by frame, for a CrossAdsDownload running on its own thread;
// when it is complete the video becomes "<data folder>/cache{id}.mp4" and
// the entry is stored under its position. Only http and https addresses are
// fetched, answers are capped in size, and the cache lives in
// ServicesEnvironment::dataDir: with no data folder (runs that keep progress
// in memory) nothing is downloaded and nothing cached is shown.
//
// There is one panel ("CrossAds/CrossAds", on the canvas
// "CrossAds/CrossAdsCanvas" under the manager), made in the start step.
// ShowCrossAds moves it into a screen's container and, `delay` seconds of
// game time later, reveals a cached entry picked at random, its video
// playing (silently) in a loop; a tap opens the entry's game address
// (through engine::OpenUrl, so only http and https) or, with no network,
// reads "Connect Internet!".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/resources/record_type.h"
#include "engine/tasks/task.h"
#include "game/services/cross_ads_info.h"
#include "game/services/main_thread_queue.h"
#include "game/services/singleton_services.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
class VideoPlayer;
template <typename T>
class ComponentType;
}  // namespace engine

class CrossAdsDownload;
class CrossAdsPanel;

/// The picture the panel's video is decoded to ("CrossAds/CrossAdsView").
struct CrossAdsView {
    static constexpr std::string_view kPath = "CrossAds/CrossAdsView";
    int width = 270;
    int height = 480;
    /// Record fields: width, height.
    static void Reflect(engine::RecordType<CrossAdsView>& t);
};

template <>
struct engine::AssetLoader<CrossAdsView> : engine::JsonRecordLoader<CrossAdsView> {};

class CrossAdsManager final : public SingletonServices<CrossAdsManager> {
public:
    static constexpr std::string_view kName = "CrossAdsManager";
    static constexpr std::string_view kCanvasPath = "CrossAds/CrossAdsCanvas";
    static constexpr std::string_view kPanelPath = "CrossAds/CrossAds";
    static constexpr std::string_view CROSS_ADS_INFO = "CROSS_ADS_INFO";
    static constexpr std::string_view CROSS_ADS_TOTAL = "CROSS_ADS_TOTAL";
    /// Downloads running at the same time; further ones wait for a place.
    static constexpr size_t kMaxParallelDownloads = 4;
    /// Most entries a list may hold: later ones are ignored, and a stored
    /// total above it counts as this many.
    static constexpr int kMaxEntries = 16;
    /// Seconds of the frame's growth and fade at the reveal.
    static constexpr float kRevealSeconds = 0.35f;

    engine::Ref<CrossAdsPanel> crossAdsPanel;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::GameObject> viewFrame;
    engine::Ref<engine::GameObject> objCrossAds;
    engine::Ref<engine::CanvasGroup> viewFrameCanvasGroup;
    engine::Ref<engine::Text> textGameName;
    /// The entry shown last; its game address is opened on a tap.
    CrossAdsInfo input;
    /// Entries parsed in this run.
    std::vector<CrossAdsInfo> listCrossAdsInfo;
    MainThreadQueue ExecuteOnMainThread;

    CrossAdsManager();
    ~CrossAdsManager() override;

    /// No template fields.
    static void Reflect(engine::ComponentType<CrossAdsManager>& type);
    std::string_view typeName() const override { return "CrossAdsManager"; }

    /// The count stored in "CROSS_ADS_TOTAL" (read and written at once),
    /// within 0..kMaxEntries whatever the save holds.
    static int CrossAdsTotal();
    static void SetCrossAdsTotal(int total);
    /// The cache folder followed by "/cache{0}.mp4"; empty with no data folder.
    static std::string VideoCachePath();
    /// The cache file of `entry`; empty with no data folder.
    static std::filesystem::path GetCachePath(const CrossAdsInfo& entry);

    /// Logs "Init Cross Ads" and queues the parse step for `value`.
    void InitCrossAds(std::string value);
    /// Moves the panel into `container` and reveals a cached entry after
    /// `delay` seconds of game time; nothing before the start step ran.
    void ShowCrossAds(engine::RectTransform* container, float delay);
    /// Hides the panel; a reveal still scheduled happens anyway.
    void HideCrossAds();
    /// The entry stored at `index`; none when there is none or it cannot
    /// be read (logged "Can't load Cross Ads Info").
    static std::optional<CrossAdsInfo> LoadCrossAdsInfo(int index);
    /// Stores `entry` at `index` and writes the store to disk.
    static void SaveCrossAdsInfo(const CrossAdsInfo& entry, int index);
    /// Fetches the video of `entry` into the cache, then stores the entry
    /// at `index`; a timed task of the manager.
    engine::Task DownloadVideo(CrossAdsInfo entry, int index);
    /// The panel's tap: opens the shown entry's game address when there is
    /// a network, else shows "Connect Internet!".
    void LoadLinkGame();

    /// Downloads running now (waiting ones not counted).
    int downloadsRunning() const;
    /// Blocks until the downloads running now have ended; the next frame
    /// stores them (tools, tests).
    void WaitForRunningDownloads() const;

    /// The start step: video player, canvas, panel, hidden.
    void Start() override;
    /// Runs the queued work.
    void Update() override;
    /// Cancels the downloads still running.
    void OnDestroy() override;

private:
    void Parse(const std::string& value);
    void Reveal();
    /// The cached video of `entry` cannot be played: it is deleted, and
    /// fetched again (once a run) when this run's list holds the entry;
    /// otherwise the next list fetches it, as its file is missing.
    void DropCachedVideo(const CrossAdsInfo& entry, const std::string& why);
    /// Bytes the cache may still take for the video of list position
    /// `index`: the cache budget less the other positions' videos.
    int64_t CacheRoomFor(int index) const;

    std::vector<std::shared_ptr<CrossAdsDownload>> downloads_;
    std::vector<int> refetchedIds_;
    std::mt19937 random_;
};
