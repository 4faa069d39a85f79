#pragma once
// The atlases take a moment to build, so every test of an executable shares one set.

#include "platform/ui/draw/UiDraw.h"

namespace engine::test {

inline const UiDrawAssets& uiAssets() {
    static const UiDrawAssets assets = loadUiDrawAssets();
    return assets;
}

}  // namespace engine::test
