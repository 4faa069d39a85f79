#pragma once
// Inside of the ad package: the consent answer kept in <data folder>/ad-consent as one word.
// Not part of the public API.

#include "platform/admediation/AdMediation.h"

#include <string>

namespace engine::ad_consent {

struct Loaded {
    AdConsent consent = AdConsent::unknown;
    std::string problem;  // "" when the file was absent or held a valid answer
};

Loaded load(const std::string& folder);

// Replaces the file in one step (write aside, then rename), so a crash leaves the old answer
// or the new one, never half a word. Returns "" or the problem.
std::string save(const std::string& folder, AdConsent consent);

}  // namespace engine::ad_consent
