// The outside analytics and attribution services as the game sends to them
// (through Bridge and AdsManager). Until real ones are attached to the
// Bridge, analytics events wait in its queue, attribution events are
// dropped, and ad revenue is only logged and raised as the adPaid event.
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
    virtual ~AttributionService() = default;
    virtual void TrackEvent(std::string_view eventToken) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    /// True once the service can take events.
    virtual bool IsReady() const = 0;
    virtual void LogEvent(std::string_view eventName) = 0;
};
