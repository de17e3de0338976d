/*
 * Brings up analytics, remote configuration and push messaging in stages. Awake reports the
 * activation, Start posts the dependency check, and a passing check leads through
 * InitializeServices to the fetch and the push client. Results that arrive later come back as
 * closures posted to ExecuteOnMainThread, which Update drains, so the later stages depend on
 * Update being called. The outbox is owned here but lent to the Bridge as a raw pointer, and
 * OnDestroy withdraws it before freeing it. An instance that is not registered skips this
 * start-up.
 */
#include "game/services/services_manager.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "game/services/bridge.h"
#include "game/services/cross_ads_manager.h"
#include "game/services/event_outbox.h"
#include "game/services/push_messaging.h"
#include "game/services/remote_config.h"
#include "game/services/service_clock.h"
#include "game/services/service_settings.h"

namespace {

constexpr std::string_view kAppActivatedEvent = "AppActivated";
constexpr std::string_view kCrossAdsKey = "ad_inhouse";

}  // namespace

// Returned by reference, so a change made through it, such as the clock filled in by
// ServiceClockFor, is seen by later callers in the same context.
ServicesEnvironment& ServicesEnvironment::Current() {
    return engine::Context::Current().Get<ServicesEnvironment>();
}

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast. With no
    // default label, compilers can warn when a new enumerator lacks a case.
    return "UnavailableOther";
}

// Both clients exist from construction on, which lets remoteConfig() and push() dereference them
// without a null check, even before start-up.
ServicesManager::ServicesManager()
    : remoteConfig_(std::make_unique<RemoteConfig>()), push_(std::make_unique<PushMessaging>()) {}
// Defined here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them.
ServicesManager::~ServicesManager() = default;

void ServicesManager::Reflect(engine::ComponentType<ServicesManager>& type) {
    type.Field("topic", &ServicesManager::topic);
}

// Loads on the first call and remembers the outcome, null included. Callers must test the pointer;
// the fetch and messaging steps treat null like an empty address.
const ServiceSettings* ServicesManager::Settings() {
    if (!settingsLoaded_) {
        settingsLoaded_ = true;  // a missing asset is logged once
        settings_ = engine::Resources::LoadAsset<ServiceSettings>(ServiceSettings::kPath);
    }
    return settings_.get();
}

// --- Social-network SDK (local: initialised at once) ---

void ServicesManager::Awake() {
    SingletonServices::Awake();
    if (!isRegistered()) return;
    // If this object wakes again, only the event is repeated. The first wake sends it through
    // SocialInitCallback, which needs the flag set beforehand, so each wake sends it once at most.
    if (socialInitialized_) {
        if (Bridge* bridge = Bridge::Instance())
            bridge->SendEventToAnalytics(std::string(kAppActivatedEvent));
        return;
    }
    socialInitialized_ = true;
    SocialInitCallback();
}

void ServicesManager::SocialInitCallback() {
    if (!socialInitialized_) {
        engine::log::Info("services", "Failed to initialize the social network SDK");
        return;
    }
    if (Bridge* bridge = Bridge::Instance())
        bridge->SendEventToAnalytics(std::string(kAppActivatedEvent));
}

void ServicesManager::OnHideGame(bool) { engine::log::Info("services", "OnHideGame"); }

// --- Dependency check and start-up ---

DependencyStatus ServicesManager::CheckDependencies() {
    const ServicesEnvironment& env = ServicesEnvironment::Current();
    EventOutbox::Options options;
    if (const ServiceSettings* settings = Settings()) options.collectorUrl = settings->collectorUrl;
    options.retryDelay = std::chrono::milliseconds(env.collectorRetryMs);
    // For a driven clock this call also makes sure the engine advances it each frame; without
    // that, waits on it would not end.
    options.clock = ServiceClockFor(engine());
    // Kept in a local until it has opened, so a failed open frees it on return and outbox_ stays
    // null, as outbox() promises.
    auto outbox = std::make_unique<EventOutbox>();
    std::string error;
    // Only one branch of the conditional is evaluated, so options is moved from once.
    const bool opened = env.dataDir.empty() ? outbox->OpenInMemory(std::move(options), error)
                                            : outbox->Open(env.dataDir, std::move(options), error);
    if (!opened) {
        engine::log::Error("services", "Event outbox unavailable: {}", error);
        return DependencyStatus::UnavailablePermission;
    }
    outbox_ = std::move(outbox);
    return DependencyStatus::Available;
}

void ServicesManager::Start() {
    if (!isRegistered()) return;
    // The check ends in the first frame's per-frame step, as an outside
    // platform's would, so events sent before it wait in the Bridge.
    engine::Ref<ServicesManager> self(this);
    // The closure runs at a later drain, when the component may already be gone, hence the Ref
    // tested first.
    ExecuteOnMainThread.Post([self] {
        if (!self) return;
        self->dependencyStatus = self->CheckDependencies();
        if (self->dependencyStatus == DependencyStatus::Available) {
            self->InitializeServices();
        } else {
            engine::log::Error("services", "Could not resolve all dependencies: {}",
                               DependencyStatusName(self->dependencyStatus));
        }
    });
}

void ServicesManager::InitializeServices() {
    engine::log::Info("services", "Services platform initialized");
    isServicesInitialized = true;
    // Attached before messaging starts, so the push token posted later finds an attribution
    // service to go to. Without a Bridge the configuration and messaging steps still run.
    if (Bridge* bridge = Bridge::Instance()) {
        bridge->analytics = outbox_.get();
        bridge->attribution = outbox_.get();
    }
    InitializeRemoteConfig();
    InitializeMessaging();
}

void ServicesManager::InitializeRemoteConfig() {
    // The default is registered before the fetch is started, so the key is known whatever the
    // fetch brings.
    remoteConfig_->SetDefaults({{std::string(kCrossAdsKey), ""}});
    engine::log::Info("services", "RemoteConfig configured and ready!");
    FetchDataAsync();
}

void ServicesManager::FetchDataAsync() {
    engine::log::Info("services", "Fetching data...");
    const ServiceSettings* settings = Settings();
    const std::string url = settings ? settings->remoteConfigUrl : std::string();
    if (url.empty()) {
        // No address: the fetch fails at once, as one refused would.
        FetchComplete(false);
        return;
    }
    engine::Ref<ServicesManager> self(this);
    // The completion callback uses only this pointer to post; the Ref is tested inside the posted
    // closure, when the queue is drained.
    MainThreadQueue* queue = &ExecuteOnMainThread;
    // The queue outlives the worker: remoteConfig_ joins it first.
    remoteConfig_->FetchAsync(url, ServicesEnvironment::Current().fetchTimeoutMs, [queue, self] {
        queue->Post([self] {
            if (self) self->FetchComplete(true);
        });
    });
}

namespace {

std::string DateTimeText(std::chrono::system_clock::time_point time) {
    // Floored to whole seconds so that no fraction is printed: 12:00:05.9 becomes 12:00:05.
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(time));
}

}  // namespace

void ServicesManager::FetchComplete(bool fetched) {
    // With no address there is no fetch to ask about, so a failure record is built here. Its
    // reason Error leads to both failure lines below; the text "no address" is carried along but
    // not logged by this method.
    const RemoteConfig::FetchInfo info =
        fetched ? remoteConfig_->info()
                : RemoteConfig::FetchInfo{RemoteConfig::FetchStatus::Failure,
                                          RemoteConfig::FailureReason::Error,
                                          {},
                                          {},
                                          "no address"};
    if (info.status == RemoteConfig::FetchStatus::Failure)
        engine::log::Info("services", "Fetch encountered an error.");
    else if (info.status == RemoteConfig::FetchStatus::Success)
        engine::log::Info("services", "Fetch completed successfully!");
    switch (info.status) {
        case RemoteConfig::FetchStatus::Success: {
            engine::Ref<ServicesManager> self(this);
            // Activation is posted as its own queue item instead of being called from here, so the
            // component is checked again before the values are applied.
            ExecuteOnMainThread.Post([self] {
                if (self) self->ActivateFetched();
            });
            break;
        }
        case RemoteConfig::FetchStatus::Failure:
            // A failure with a reason other than these two logs just the general line above.
            if (info.reason == RemoteConfig::FailureReason::Throttled)
                engine::log::Info("services", "Fetch throttled until {}",
                                  DateTimeText(info.throttledEndTime));
            else if (info.reason == RemoteConfig::FailureReason::Error)
                engine::log::Info("services", "Fetch failed for unknown reason");
            break;
        case RemoteConfig::FetchStatus::Pending:
            engine::log::Info("services", "Latest Fetch call still pending.");
            break;
    }
}

void ServicesManager::ActivateFetched() {
    if (remoteConfig_->Activate()) {
        // Formatted now and captured by value, so the posted log line needs neither this component
        // nor remoteConfig_.
        const std::string fetchTime = DateTimeText(remoteConfig_->info().fetchTime);
        ExecuteOnMainThread.Post([fetchTime] {
            engine::log::Info("services", "Remote data loaded and ready (last fetch time {}).",
                              fetchTime);
        });
    }
    // The loop runs whether or not Activate returned true, so the values held at this point are
    // logged and handed on in both cases.
    for (const std::string& key : remoteConfig_->Keys()) {
        const std::string value = remoteConfig_->GetString(key);
        engine::log::Info("services", "key: {} - {}", key, value);
        if (key == kCrossAdsKey && !value.empty()) {
            // Stored before the lookup, so crossAdsValue holds the value even when there is no
            // CrossAdsManager to receive it.
            crossAdsValue = value;
            if (CrossAdsManager* crossAds = CrossAdsManager::Instance())
                crossAds->InitCrossAds(value);
        }
    }
}

void ServicesManager::InitializeMessaging() {
    const ServiceSettings* settings = Settings();
    const std::string url = settings ? settings->pushUrl : std::string();
    // Ends with the same closing lines as the normal path, but push_ is never started and no
    // callbacks are made.
    if (url.empty()) {
        engine::log::Info("services", "SubscribeAsync encounted an error.");
        engine::log::Info("services", "no push address in \"{}\"", ServiceSettings::kPath);
        engine::log::Info("services", "Push messaging initialized");
        engine::log::Info("services", "RequestPermissionAsync completed");
        return;
    }
    const ServicesEnvironment& env = ServicesEnvironment::Current();
    PushMessaging::Options options;
    options.url = url;
    options.topic = topic;
    options.pollTimeoutMs = env.pushPollTimeoutMs;
    options.pollInterval = std::chrono::milliseconds(env.pushPollIntervalMs);
    // Shares the collector's retry setting, so changing collectorRetryMs alters the push delay
    // too. pollTimeoutMs bounds a single long poll, while pollInterval spaces two polls: 30000 and
    // 2000 ms by default.
    options.retryDelay = std::chrono::milliseconds(env.collectorRetryMs);
    options.clock = ServiceClockFor(engine());
    MainThreadQueue* queue = &ExecuteOnMainThread;
    engine::Ref<ServicesManager> self(this);
    PushMessaging::Callbacks callbacks;
    // Logs at once but leaves the Bridge to the queue. By the time the closure runs, OnDestroy may
    // have cleared attribution, so the component, the Bridge and the service are each tested.
    callbacks.onToken = [queue, self](const std::string& token) {
        engine::log::Info("services", "Received a push registration token");
        queue->Post([self, token] {
            if (!self) return;
            if (Bridge* bridge = Bridge::instance.get())
                if (bridge->attribution) bridge->attribution->SetPushToken(token);
        });
    };
    // Needs no Ref because it only logs. The error text is copied into the closure, since the
    // reference may not outlive this call.
    callbacks.onSubscribed = [queue](bool subscribed, const std::string& error) {
        queue->Post([subscribed, error] {
            if (subscribed) {
                engine::log::Info("services", "SubscribeAsync completed");
            } else {
                engine::log::Info("services", "SubscribeAsync encounted an error.");
                engine::log::Info("services", "{}", error);
            }
        });
    };
    // Not queued: the message is logged on whichever thread calls. This works because
    // OnMessageReceived is static and touches no component state, so anything added there must
    // keep to that.
    callbacks.onMessage = [](const PushMessage& message) { OnMessageReceived(message); };
    push_->Start(std::move(options), PushMessaging::LoadOrMakeToken(env.dataDir),
                 std::move(callbacks));
    engine::log::Info("services", "Push messaging initialized");
    // On desktop showing notifications needs no permission.
    engine::log::Info("services", "RequestPermissionAsync completed");
}

// The channel is logged only as part of a notification, while sender, link and data are each
// logged on their own. A data-only message therefore skips title and body but still lists its
// pairs.
void ServicesManager::OnMessageReceived(const PushMessage& message) {
    engine::log::Info("services", "Received a new message");
    if (message.hasNotification) {
        engine::log::Info("services", "title: {}", message.title);
        engine::log::Info("services", "body: {}", message.body);
        if (message.hasAndroid)
            engine::log::Info("services", "android channel_id: {}", message.channelId);
    }
    if (!message.from.empty()) engine::log::Info("services", "from: {}", message.from);
    if (!message.link.empty()) engine::log::Info("services", "link: {}", message.link);
    if (!message.data.empty()) {
        engine::log::Info("services", "data:");
        for (const auto& [key, value] : message.data)
            engine::log::Info("services", " {}: {}", key, value);
    }
}

// The dependency check, the fetch result, the activation and the token hand-off all wait for this
// call.
void ServicesManager::Update() { ExecuteOnMainThread.Drain(); }

void ServicesManager::OnDestroy() {
    if (isRegistered() && outbox_) {
        if (Bridge* bridge = Bridge::instance.get()) {
            // Compared before clearing, so a service that something else has set on the Bridge
            // stays in place.
            if (bridge->analytics == outbox_.get()) bridge->analytics = nullptr;
            if (bridge->attribution == outbox_.get()) bridge->attribution = nullptr;
        }
        // Freed only after the Bridge has let go of it; the other order would leave the Bridge
        // with dangling pointers.
        outbox_.reset();
    }
    SingletonServices::OnDestroy();
}
