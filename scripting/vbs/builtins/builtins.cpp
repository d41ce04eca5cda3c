#include "scripting/vbs/builtins/builtins.h"

namespace vbs::builtins {

const std::vector<Builtin>& all() {
    static const std::vector<Builtin> table = [] {
        std::vector<Builtin> t;
        for (auto part : {core(), strings(), conversions(), math(), datetime(), objects(), dialogs()})
            t.insert(t.end(), part.begin(), part.end());
        return t;
    }();
    return table;
}

} // namespace vbs::builtins
