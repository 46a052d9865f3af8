#pragma once

// The publisher's ad units, one per format: settings of the build (FACILITY_AD_UNIT_* in CMake),
// test units unless a release build sets them.
#if !defined(FACILITY_AD_UNIT_BANNER) || !defined(FACILITY_AD_UNIT_INTERSTITIAL) || \
    !defined(FACILITY_AD_UNIT_REWARDED)
#error "the ad unit identifiers come from the build (FACILITY_AD_UNIT_*)"
#endif

inline constexpr const char* kBannerAdUnit = FACILITY_AD_UNIT_BANNER;
inline constexpr const char* kInterstitialAdUnit = FACILITY_AD_UNIT_INTERSTITIAL;
inline constexpr const char* kRewardedAdUnit = FACILITY_AD_UNIT_REWARDED;
