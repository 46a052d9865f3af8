#pragma once

// Makes the ad controller known to content; called once at start-up, in layer order.
void RegisterAdsTypes();
