#pragma once
// The option lists that offer "From Trigger" exist in two forms only, with the offer and
// without. The field views share one copy of each form instead of building a list of up
// to 129 labels per field and frame; the lists are the ones the builders return.
// Built on first use (safe if first uses race), never changed.

#include "toolkit/OptionList.hpp"

namespace tessivane::editor {

template <class T, toolkit::OptionList<T> (*Build)(bool)>
const toolkit::OptionList<T>& sharedOptions(bool offer) {
    static const toolkit::OptionList<T> withOffer = Build(true);
    static const toolkit::OptionList<T> withoutOffer = Build(false);
    return offer ? withOffer : withoutOffer;
}

} // namespace tessivane::editor
