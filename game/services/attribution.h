// The outside analytics and attribution services as the game sends to them
// (through Bridge and AdsManager). ServicesManager attaches the real ones
// (EventOutbox) once the outbox opens; until then analytics events wait in
// the Bridge's queue, attribution events are dropped, and ad revenue is only
// logged and raised as the adPaid event.
#pragma once

#include <string>
#include <string_view>

struct AdRevenueRecord {
    /// The service's source identifier for revenue from the ad SDK.
    static constexpr std::string_view kSourceAdSdk = "ad_sdk";

    std::string source;
    double revenue = 0.0;
    std::string currency;
    std::string adRevenueNetwork;
};

class AttributionService {
public:
    /// The event token of each level milestone (levels 10, 15, 20, 30, 50).
    struct Milestone {
        int level;
        std::string_view token;
    };
    static constexpr Milestone kLevelMilestones[] = {
        {10, "k3v9qa"}, {15, "p7d2xm"}, {20, "w4n8ce"}, {30, "h1t6rz"}, {50, "b5y0uj"}};
    /// The token of `level`'s milestone; empty when the level is none.
    static constexpr std::string_view MilestoneToken(int level) {
        for (const Milestone& m : kLevelMilestones)
            if (m.level == level) return m.token;
        return {};
    }

    virtual ~AttributionService() = default;
    virtual void TrackEvent(std::string_view eventToken) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
    /// The push device token, so messages can be matched to installs.
    virtual void SetPushToken(std::string_view) {}
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    /// True once the service can take events.
    virtual bool IsReady() const = 0;
    virtual void LogEvent(std::string_view eventName) = 0;
};
