/*
 * Keeps a list of promoted games with their cached videos and shows one of them at random in a
 * panel. A remote value passes from InitCrossAds through the queue that Update drains into Parse,
 * which starts a DownloadVideo task for entries lacking a usable cache file. A finished download
 * stores its entry, and ShowCrossAds chooses from these stored entries, not from the list in
 * memory. It opens the video, and Reveal animates the panel after the delay. Start must have built
 * the panel first; without it, showing and hiding do nothing visible.
 */
#include "game/services/cross_ads_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random_seed.h"
#include "engine/core/scene.h"
#include "engine/net/reachability.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "engine/video/video_player.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"
#include "game/progress/owned_keys.h"
#include "game/services/cross_ads_download.h"
#include "game/services/cross_ads_panel.h"
#include "game/services/services_manager.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLog = "services";

/// The instance of the template at `path` under `parent`; null after logging.
engine::GameObject* Create(std::string_view path, engine::Scene& scene, engine::Transform* parent) {
    std::string error;
    auto made = engine::Resources::Load(path, error);
    engine::GameObject* object =
        made ? engine::Resources::Instantiate(*made, scene, parent, error) : nullptr;
    // Loading and instantiating share `error`, so the message carries the reason of whichever step
    // failed.
    if (!object) engine::log::Error(kLog, "Cannot create \"{}\": {}", path, error);
    return object;
}

bool FileExists(const fs::path& file) {
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

}  // namespace

void CrossAdsView::Reflect(engine::RecordType<CrossAdsView>& t) {
    t.Field("width", &CrossAdsView::width).Field("height", &CrossAdsView::height);
}

CrossAdsManager::CrossAdsManager() : random_(engine::RandomSeed()) {}
CrossAdsManager::~CrossAdsManager() = default;

void CrossAdsManager::Reflect(engine::ComponentType<CrossAdsManager>&) {}

// --- Stored entries and the cache ---

int CrossAdsManager::CrossAdsTotal() {
    // The stored number is clamped on reading, so loops over the entries stay within kMaxEntries
    // whatever was saved.
    return std::clamp(CrossAdsKeys::CrossAdsTotal(), 0, kMaxEntries);
}
void CrossAdsManager::SetCrossAdsTotal(int total) { CrossAdsKeys::SetCrossAdsTotal(total); }

std::string CrossAdsManager::VideoCachePath() {
    const fs::path& folder = ServicesEnvironment::Current().dataDir;
    // Returns a pattern with "{0}" still in it, not the name of a file; GetCachePath builds the
    // real path.
    return folder.empty() ? std::string() : folder.string() + "/cache{0}.mp4";
}

fs::path CrossAdsManager::GetCachePath(const CrossAdsInfo& entry) {
    const fs::path& folder = ServicesEnvironment::Current().dataDir;
    // The file is named by the entry's id, not by its place in the list: id 7 at index 0 uses
    // "cache7.mp4". Moving an entry therefore does not rename its video.
    return folder.empty() ? fs::path() : folder / fmt::format("cache{}.mp4", entry.id);
}

std::optional<CrossAdsInfo> CrossAdsManager::LoadCrossAdsInfo(int index) {
    const std::string text = CrossAdsKeys::LoadCrossAdsInfo(index);
    // An index never stored is normal and stays quiet; only text that cannot be read is logged.
    // Callers get none in both cases.
    if (text.empty()) return std::nullopt;
    std::string error;
    std::optional<CrossAdsInfo> entry = CrossAdsInfo::FromJson(text, error);
    if (!entry) engine::log::Error(kLog, "Can't load Cross Ads Info");
    return entry;
}

void CrossAdsManager::SaveCrossAdsInfo(const CrossAdsInfo& entry, int index) {
    CrossAdsKeys::SaveCrossAdsInfo(index, entry.ToJson());
}

// --- Receiving the list ---

void CrossAdsManager::InitCrossAds(std::string value) {
    engine::log::Info(kLog, "Init Cross Ads");
    engine::Ref<CrossAdsManager> self(this);
    ExecuteOnMainThread.Post([self, value = std::move(value)] {
        if (self) self->Parse(value);
    });
}

void CrossAdsManager::Parse(const std::string& value) {
    if (value.empty()) return;
    CrossAdsInfo::ParsedList parsed = CrossAdsInfo::ParseList(value);
    if (parsed.entries.size() > static_cast<size_t>(kMaxEntries)) {
        engine::log::Warning(kLog, "The cross-promotion list has {} entries; the first {} are used",
                             parsed.entries.size(), kMaxEntries);
        parsed.entries.resize(static_cast<size_t>(kMaxEntries));
    }
    for (CrossAdsInfo& entry : parsed.entries) {
        // Entries are added behind those of earlier values, so the limit is tested again for the
        // combined list. With 3 places left, a value of 5 entries adds its first 3.
        if (listCrossAdsInfo.size() >= static_cast<size_t>(kMaxEntries)) break;
        listCrossAdsInfo.push_back(std::move(entry));
    }
    // A bad piece ends the step: what came before it stays listed, but
    // nothing is stored or fetched for this value.
    if (!parsed.complete) return;
    // The total counts listed entries, not finished downloads, so ShowCrossAds must still check
    // each index for a stored entry and its file.
    if (!listCrossAdsInfo.empty()) SetCrossAdsTotal(static_cast<int>(listCrossAdsInfo.size()));
    for (int i = 0; i < static_cast<int>(listCrossAdsInfo.size()); ++i) {
        const CrossAdsInfo& fresh = listCrossAdsInfo[static_cast<size_t>(i)];
        const std::optional<CrossAdsInfo> saved = LoadCrossAdsInfo(i);
        const fs::path file = GetCachePath(fresh);
        // An entry is left alone when the same id is stored at this index and its file exists.
        // Only the id is compared, so a new address or name under an old id does not start a
        // download.
        if (saved && saved->id == fresh.id && FileExists(file)) continue;
        std::error_code ignored;
        if (FileExists(file)) fs::remove(file, ignored);
        StartTask(DownloadVideo(fresh, i));
    }
}

// The entry is taken by value because the task is suspended across frames, while the list it came
// from can grow and move its elements.
engine::Task CrossAdsManager::DownloadVideo(CrossAdsInfo entry, int index) {
    // An entry without a video address ends here with neither an event nor a stored entry.
    if (entry.videoUrl.empty()) co_return;
    const fs::path file = GetCachePath(entry);
    engine::log::Info(kLog, "Downloading...{}", entry.videoUrl);
    std::string error;
    if (file.empty()) {
        error = "no data folder for the video cache";
    } else {
        const ServicesEnvironment& env = ServicesEnvironment::Current();
        CrossAdsDownload::Limits limits;
        limits.maxBytes = env.crossAdsMaxVideoBytes;
        limits.timeoutMs = env.crossAdsDownloadTimeoutMs;
        // A long list waits for free places instead of starting a thread
        // per entry at once.
        engine::WaitUntil place([this] { return downloads_.size() < kMaxParallelDownloads; });
        co_await place;
        // The cache as a whole stays within its budget, however long the
        // list: a download starts only while there is room, and is kept
        // only if it still fits once complete (downloads run side by side).
        if (CacheRoomFor(index) <= 0) {
            error = "the video cache is full";
        } else {
            // Shared ownership keeps the download alive for the wait condition and this task even
            // if it leaves `downloads_` meanwhile.
            auto download = std::make_shared<CrossAdsDownload>(entry.videoUrl, file, limits);
            downloads_.push_back(download);
            engine::WaitUntil finished([download] { return download->finished(); });
            co_await finished;
            // The size is checked before Commit because bytes() measures the temporary file, which
            // Commit renames away. With a budget of 100 and 70 used by other videos, a download of
            // 40 exceeds the room of 30 and is refused; its temporary file goes when the object is
            // destroyed.
            if (download->error().empty() && download->bytes() > CacheRoomFor(index))
                error = "the video cache is full";
            else if (!download->Commit())
                error = download->error();
            // Leaving the list frees a place, which lets a task waiting above go on.
            std::erase(downloads_, download);
        }
    }
    if (!error.empty()) {
        engine::log::Info(kLog, "Download Error: {}", error);
        game_events::crossAdsDownloaded.Emit({entry.id, index, error});
        co_return;
    }
    // Stored only after the video is in place. If the game stops between the two, the entry does
    // not match on the next run and the video is fetched again.
    SaveCrossAdsInfo(entry, index);
    engine::log::Info(kLog, "Completed Download!");
    game_events::crossAdsDownloaded.Emit({entry.id, index, {}});
}

// Returns the bytes left for the entry at `index`. Its own file is not counted, since the new
// download replaces it. Unfinished downloads are not counted either, which is why DownloadVideo
// asks again after the transfer. The result can be negative when the cache is over budget.
int64_t CrossAdsManager::CacheRoomFor(int index) const {
    int64_t used = 0;
    std::error_code ec;
    for (int i = 0; i < static_cast<int>(listCrossAdsInfo.size()); ++i) {
        if (i == index) continue;
        const fs::path other = GetCachePath(listCrossAdsInfo[static_cast<size_t>(i)]);
        if (!FileExists(other)) continue;
        const auto size = fs::file_size(other, ec);
        if (!ec) used += static_cast<int64_t>(size);
    }
    return ServicesEnvironment::Current().crossAdsMaxCacheBytes - used;
}

void CrossAdsManager::WaitForRunningDownloads() const {
    // This ends the transfers only; committing, storing and the events follow when the waiting
    // tasks resume.
    for (const auto& download : downloads_) download->Wait();
}

int CrossAdsManager::downloadsRunning() const { return static_cast<int>(downloads_.size()); }

// --- The panel ---

void CrossAdsManager::Start() {
    if (!isRegistered()) return;
    if (auto* player = gameObject()->GetComponent<engine::VideoPlayer>()) {
        videoPlayer = engine::Ref<engine::VideoPlayer>(player);
    } else {
        videoPlayer =
            engine::Ref<engine::VideoPlayer>(gameObject()->AddComponent<engine::VideoPlayer>());
    }
    // The engine's player never plays sound, so the panel's video is silent.
    videoPlayer->isLooping = true;
    // A failure during playback is charged to `input`, the entry ShowCrossAds chose last.
    videoPlayer->playbackFailed.Connect(
        *this, [this](engine::VideoPlayer& player) { DropCachedVideo(input, player.failure()); });
    if (auto view = engine::Resources::LoadAsset<CrossAdsView>(CrossAdsView::kPath))
        videoPlayer->outputSize =
            engine::Vec2{static_cast<float>(view->width), static_cast<float>(view->height)};

    if (const fs::path& folder = ServicesEnvironment::Current().dataDir; !folder.empty())
        CrossAdsDownload::RemoveLeftovers(folder);

    engine::GameObject* canvas = Create(kCanvasPath, scene(), &transform());
    // Each early return from here leaves `crossAdsPanel` null, which ShowCrossAds and HideCrossAds
    // test; the download side works without a panel.
    if (!canvas) return;
    if (auto* c = canvas->GetComponent<engine::Canvas>()) c->SetCamera(engine::Camera::main());
    engine::GameObject* panelObject = Create(kPanelPath, scene(), &canvas->transform());
    CrossAdsPanel* panel = panelObject ? panelObject->GetComponent<CrossAdsPanel>() : nullptr;
    if (!panel) {
        if (panelObject) engine::log::Error(kLog, "\"{}\" has no CrossAdsPanel", kPanelPath);
        return;
    }
    crossAdsPanel = engine::Ref<CrossAdsPanel>(panel);
    engine::log::Info(kLog, "Cross Ads panel created");

    viewFrame = panel->viewFrame;
    textGameName = panel->textGameName;
    objCrossAds = panel->objCrossAds;
    if (panel->videoView) videoPlayer->targetImage = panel->videoView;
    if (viewFrame) {
        engine::CanvasGroup* group = viewFrame->GetComponent<engine::CanvasGroup>();
        if (!group) group = viewFrame->AddComponent<engine::CanvasGroup>();
        viewFrameCanvasGroup = engine::Ref<engine::CanvasGroup>(group);
        if (auto* image = viewFrame->GetComponent<engine::UiImage>()) image->SetNativeSize();
        // Zero scale and zero alpha are the pose from which Reveal animates.
        viewFrame->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 1.0f});
        group->SetAlpha(0.0f);
    }
    HideCrossAds();
}

void CrossAdsManager::ShowCrossAds(engine::RectTransform* container, float delay) {
    if (!container) return;
    // Drawn above the container's siblings.
    engine::Transform& place = container->transform();
    // The last sibling is drawn on top; with 4 children that is index 3.
    if (place.parent()) place.SetSiblingIndex(place.parent()->childCount() - 1);
    if (!crossAdsPanel || !viewFrame) return;
    crossAdsPanel->OnClickCross = engine::WhileAlive(this, &CrossAdsManager::LoadLinkGame);

    engine::Transform& panel = crossAdsPanel->transform();
    panel.SetParent(&place, false);
    panel.SetLocalPosition(engine::Vec3{});
    panel.SetLocalRotation(0.0f);
    // Tweens of an earlier reveal may still be running and would overwrite the scale and alpha
    // reset here.
    engine::KillTweensOf(*viewFrame);
    viewFrame->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 1.0f});
    viewFrame->transform().SetLocalPosition(engine::Vec3{});
    if (viewFrameCanvasGroup) {
        engine::KillTweensOf(*viewFrameCanvasGroup);
        viewFrameCanvasGroup->SetAlpha(0.0f);
    }
    // Only the outer panel becomes active; the frame and its content, switched off by
    // HideCrossAds, wait for Reveal.
    crossAdsPanel->gameObject()->SetActive(true);

    std::vector<CrossAdsInfo> candidates;
    for (int i = 0; i < CrossAdsTotal(); ++i) {
        std::optional<CrossAdsInfo> entry = LoadCrossAdsInfo(i);
        if (entry && FileExists(GetCachePath(*entry))) candidates.push_back(std::move(*entry));
    }
    // This must come before the distribution: its bounds are inclusive, so 3 candidates give 0 to
    // 2, but an empty list would make size() - 1 wrap round to a huge number.
    if (candidates.empty()) return;
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    input = candidates[pick(random_)];
    const fs::path file = GetCachePath(input);
    if (!FileExists(file) || !videoPlayer) return;
    if (!videoPlayer->OpenFile(file)) {
        // The file exists but is unusable, so it is dropped and nothing is revealed this time.
        DropCachedVideo(input, "it cannot be opened");
        return;
    }
    // The object may be destroyed during the delay, so the callback tests a Ref before using it.
    engine::Ref<CrossAdsManager> self(this);
    TaskUtil::Delay(delay, [self] {
        if (self) self->Reveal();
    });
}

void CrossAdsManager::Reveal() {
    if (objCrossAds) {
        objCrossAds->SetActive(true);
        objCrossAds->transform().SetLocalScale(engine::Vec3{1.0f, 1.0f, 1.0f});
    }
    if (!viewFrame) return;
    viewFrame->SetActive(true);
    const engine::Ease ease = crossAdsPanel ? crossAdsPanel->curveIn : engine::Ease::OutBack;
    engine::TweenLocalScale(*viewFrame, 1.0f, kRevealSeconds).SetEase(ease);
    if (viewFrameCanvasGroup)
        engine::TweenFade(*viewFrameCanvasGroup, 1.0f, kRevealSeconds)
            .SetEase(engine::Ease::InQuad);
    if (videoPlayer) videoPlayer->Play();
    // The name is set on every reveal, which also replaces the "Connect Internet!" text that
    // LoadLinkGame may have left.
    if (textGameName) textGameName->SetText(input.gameName);
    game_events::crossAdsRevealed.Emit({input.id, input.gameName});
}

void CrossAdsManager::DropCachedVideo(const CrossAdsInfo& entry, const std::string& why) {
    const fs::path file = GetCachePath(entry);
    std::error_code ec;
    fs::remove(file, ec);
    engine::log::Warning(kLog, "The cached video \"{}\" cannot be played ({}); deleted it",
                         file.string(), why);
    // Each id is fetched again at most once per manager, so a video that always fails to play
    // cannot cause an endless round of deleting and downloading.
    if (std::find(refetchedIds_.begin(), refetchedIds_.end(), entry.id) != refetchedIds_.end())
        return;
    // The address comes from the list received in this run. An entry known only from storage is
    // just deleted; Parse fetches it when a list naming it arrives, as its file is then missing.
    for (int i = 0; i < static_cast<int>(listCrossAdsInfo.size()); ++i) {
        if (listCrossAdsInfo[static_cast<size_t>(i)].id != entry.id) continue;
        refetchedIds_.push_back(entry.id);
        StartTask(DownloadVideo(listCrossAdsInfo[static_cast<size_t>(i)], i));
        return;
    }
}

void CrossAdsManager::HideCrossAds() {
    if (!crossAdsPanel) return;
    crossAdsPanel->gameObject()->SetActive(false);
    // The inner objects are switched off as well, otherwise the next ShowCrossAds would show them
    // as soon as it activates the panel.
    if (viewFrame) viewFrame->SetActive(false);
    if (objCrossAds) objCrossAds->SetActive(false);
}

void CrossAdsManager::LoadLinkGame() {
    if (engine::net::IsNetworkReachable()) {
        engine::OpenUrl(input.gameUrl);
    } else if (textGameName) {
        textGameName->SetText("Connect Internet!");
    }
}

void CrossAdsManager::Update() { ExecuteOnMainThread.Drain(); }

void CrossAdsManager::OnDestroy() {
    // Every transfer is told to stop before any is waited for, so quitting
    // takes one transfer's stop, not the sum of them.
    for (const auto& download : downloads_) download->Cancel();
    // Dropping the last reference to a download joins its thread, so this line can block until the
    // cancelled transfers have stopped.
    downloads_.clear();
    SingletonServices::OnDestroy();
}
