/*
 * Provides one skeleton document and a function that parses it, shared by tests that need a
 * realistic arm. The expected numbers in those tests are worked out from this text, so changing a
 * value here changes results elsewhere. The upper bone sits at (10,0) turned by 90 and the lower
 * one 20 along it turned by -90, which puts the lower joint at (10,20) facing +x. The "hat" slot
 * names an attachment that only the "Red" skin supplies, so it starts out empty.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace kestrix::test {

/// A small hand-written skeleton: a two-bone arm, a few slots and skins, and
/// animations built for the track rules (events at 0, mid and end, a loop,
/// curves and stepped keys).
inline const char* kArmSkeleton = R"({
  "skeleton": {"name": "arm"},
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "x": 10, "y": 0, "rotation": 90, "length": 20},
    {"name": "lower", "parent": "upper", "x": 20, "y": 0, "rotation": -90, "length": 15}
  ],
  "slots": [
    {"name": "upper", "bone": "upper", "color": "#ffffff", "attachment": "arm"},
    {"name": "lower", "bone": "lower", "color": "#ff0000", "attachment": "arm"},
    {"name": "hat", "bone": "upper", "attachment": "hat"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "upper": {"arm": {"type": "capsule", "x1": 0, "y1": 0, "x2": 20, "y2": 0, "radius": 3}},
      "lower": {"arm": {"type": "roundbox", "x": 7, "y": 0, "width": 15, "height": 4, "radius": 1},
                "fist": {"type": "circle", "x": 15, "y": 0, "radius": 3}}
    }},
    {"name": "Red", "attachments": {
      "hat": {"hat": {"type": "polygon", "points": [0,0, 4,0, 4,4, 2,1, 0,4], "color": "#202020"}}
    }, "slotColors": {"upper": "#ff8080", "lower": "#00ff00"}},
    {"name": "Blue", "slotColors": {"upper": "#8080ff"}}
  ],
  "events": {"Hit": {}, "Step": {"int": 7, "string": "left"}},
  "animations": {
    "punch": {
      "duration": 0.5,
      "bones": {"upper": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.2, "angle": -90}, {"time": 0.5, "angle": -90}]}},
      "events": [{"time": 0, "name": "Step"}, {"time": 0.1, "name": "Hit"}, {"time": 0.5, "name": "Step", "int": 9}]
    },
    "idle": {
      "duration": 1.0,
      "bones": {"upper": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 2}, {"time": 1.0, "x": 0, "y": 0}]}},
      "events": [{"time": 0, "name": "Step"}, {"time": 0.5, "name": "Hit"}]
    },
    "curves": {
      "bones": {
        "upper": {"rotate": [{"time": 0, "angle": 0, "curve": [0.3333333, 0.8, 0.6666667, 1.0]}, {"time": 1, "angle": 100}]},
        "lower": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 1, "angle": 50}],
                  "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 2}]}
      },
      "slots": {
        "lower": {"color": [{"time": 0, "color": "#000000"}, {"time": 1, "color": "#ffffff"}],
                  "attachment": [{"time": 0.5, "name": "fist"}, {"time": 0.75, "name": null}]}
      }
    },
    "empty": {"duration": 0}
  }
})";

// Passes the text to ParseText on each call and hands back read-only data. The check here does not
// stop the test, because gtest's ASSERT macros need a function returning void; a failed parse is
// reported with its reason and null is returned. Callers therefore assert on the pointer before
// they use it.
inline std::shared_ptr<const engine::SkeletonData> ArmData() {
    std::string error;
    auto data = engine::SkeletonData::ParseText(kArmSkeleton, "arm", &error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

}  // namespace kestrix::test
