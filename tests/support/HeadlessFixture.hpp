#pragma once
// A test fixture around a headless UI, with the lookups of drawn elements that the view
// tests share: by label, by caption, in drawing order.
//
// Thread: the test's thread, which is the editor's thread of the headless UI.

#include "support/ui/Headless.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivane::testsupport {

struct HeadlessFixture : ::testing::Test {
    explicit HeadlessFixture(ImVec2 size) : ui(size) {}

    // The lookups below are const; drawing through them is not.
    mutable platform::ui::Headless ui;

    const std::vector<platform::ui::ElementRecord>& elements() const {
        return ui.context().elements();
    }
    int indexOf(const std::string& label, int occurrence = 0) const {
        return ui.indexOf(label, occurrence);
    }
    // The value drawn after a caption (the field the caption names).
    const platform::ui::ElementRecord* valueAfter(const std::string& caption,
                                                  int occurrence = 0) const {
        return ui.valueAfter(caption, occurrence);
    }
    bool shown(const std::string& label) const { return ui.element(label) != nullptr; }
};

} // namespace tessivane::testsupport
