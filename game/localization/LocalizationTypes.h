#pragma once

// Makes the language manager and the localized labels known to content; called once at start-up, in
// layer order.
void RegisterLocalizationTypes();
