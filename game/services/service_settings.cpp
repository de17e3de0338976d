/*
 * Binds the five address strings to their record field names, so these literals are the keys the
 * JSON asset has to use.
 */
#include "game/services/service_settings.h"

void ServiceSettings::Reflect(engine::RecordType<ServiceSettings>& t) {
    t.Field("storePageUrl", &ServiceSettings::storePageUrl)
        .Field("privacyPolicyUrl", &ServiceSettings::privacyPolicyUrl)
        .Field("collectorUrl", &ServiceSettings::collectorUrl)
        .Field("remoteConfigUrl", &ServiceSettings::remoteConfigUrl)
        .Field("pushUrl", &ServiceSettings::pushUrl);
}
