/*
 * Feeds a SMILES string to the engine's reader by pointing the global line reader hx::bgets at an
 * in-memory text for one call.
 */
#include "tests/support/molfrom.h"

#include <vector>

#include "core/linbuf.h"
#include "engine/mtext.h"
#include "formats/formats.h"

namespace hxtest {

namespace {

hx::engine::mtext *source = nullptr;

char *textgets(char *buf)
{
    return hx::engine::mgets(buf, hx::linelen, source);
}

}  // namespace

int smilesmol(const std::string &smiles)
{
    std::vector<char> text(smiles.begin(), smiles.end());
    text.push_back('\n');
    text.push_back('\0');
    source = hx::engine::mopen(text.data(), "r");
    const hx::bgets_t saved = hx::bgets;
    hx::bgets = textgets;
    const int r = hx::formats::rsmiles(1, 0);
    // Put back before the source closes, so no later read reaches it through textgets.
    hx::bgets = saved;
    hx::engine::mclose(source);
    source = nullptr;
    return r;
}

}  // namespace hxtest
