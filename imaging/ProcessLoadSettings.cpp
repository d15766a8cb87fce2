/*
 * Keeps the settings behind a mutex and hands out copies, so a caller's values do not change when
 * Set runs later.
 */
#include "ProcessLoadSettings.h"

#include "BitmapBudget.h"

#include <mutex>

namespace {

std::mutex s_settingsMutex;
CPictureLoadSettings s_settings;

} // namespace

void CProcessLoadSettings::Set(const CPictureLoadSettings& settings) {
    std::lock_guard lock(s_settingsMutex);
    s_settings = settings;
    // Done under the lock, so two concurrent calls cannot leave one's settings beside the other's
    // budget limit.
    CBitmapBudget::ForPictures().SetLimit(settings.nBitmapBudgetBytes);
}

CPictureLoadSettings CProcessLoadSettings::Get() {
    std::lock_guard lock(s_settingsMutex);
    return s_settings;
}
