// The attribution service as the ad code sees it: one ad-revenue record per
// shown video. Until a real sink is attached, revenue is only logged and
// raised as the adPaid game event.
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
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
};
