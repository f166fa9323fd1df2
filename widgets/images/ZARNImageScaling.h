// How an image fills the rect it is drawn into, with the codes layouts store.
#pragma once

enum class ZARNImageScaling {
    proportionallyDown = 0,
    axesIndependently = 1,
    none = 2,
    proportionallyUpOrDown = 3,
};
