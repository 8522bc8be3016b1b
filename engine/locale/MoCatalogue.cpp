/*
 * Turns the bytes of a gettext catalogue into a map from source text to translated forms, and
 * answers lookups from it. Read checks the magic word and the bounds of each string before copying
 * it out, so the catalogue doesn't depend on the input bytes afterwards. The entry with an empty
 * key supplies the form count and the plural expression, which PluralParser turns into a tree of
 * Node. FindPlural evaluates that tree for n through PluralIndex and picks a form, while Find
 * takes the first one.
 */
#include "engine/locale/MoCatalogue.h"

#include <cstdint>
#include <cstring>

namespace Engine {

// The plural expression: C's operators on n and numbers (gettext's Plural-Forms).
struct MoCatalogue::Node {
    std::string_view op;  // "n", "#" (a number), "!", "?:", or a binary operator (static texts)
    unsigned long value = 0;
    std::vector<std::shared_ptr<const Node>> kids;

    // Operands are evaluated only as needed: the ternary runs one branch, and || and && skip the
    // right side once the left decides. Arithmetic is unsigned, so 0 - 1 wraps to the largest
    // value.
    unsigned long Eval(unsigned long n) const {
        auto k = [&](std::size_t i) { return kids[i]->Eval(n); };
        if (op == "n") return n;
        if (op == "#") return value;
        if (op == "!") return !k(0);
        if (op == "?:") return k(0) ? k(1) : k(2);
        const unsigned long a = k(0);
        if (op == "||") return a || k(1);
        if (op == "&&") return a && k(1);
        const unsigned long b = k(1);
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        // Zero divisors give 0, since the expression comes from the catalogue and a real division
        // by zero would be undefined.
        if (op == "/") return b ? a / b : 0;
        if (op == "%") return b ? a % b : 0;
        return 0;
    }
};

namespace {

// A recursive-descent reader of the expression; any slip makes the whole expression unreadable.
class PluralParser {
public:
    // Keeps only a view, so the text must outlive Parse.
    explicit PluralParser(std::string_view text) : s_(text) {}

    // The node type is a template parameter because Node is private to MoCatalogue and can't be
    // named here; Read, a member, passes it in.
    template <typename NodeT>
    std::shared_ptr<const NodeT> Parse() {
        auto node = Ternary<NodeT>();
        Skip();
        // Leftover text counts as a failure too: "n 1" reads n, stops before the 1 and yields
        // nullptr.
        return ok_ && pos_ == s_.size() ? node : nullptr;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    bool ok_ = true;

    void Skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Advances only on a match, apart from skipped blanks, so callers can try one token after
    // another.
    bool Eat(std::string_view token) {
        Skip();
        if (s_.substr(pos_, token.size()) != token) return false;
        // "<" is not the start of "<=", "!" not of "!=".
        if (token.size() == 1 && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=' &&
            (token == "<" || token == ">" || token == "!"))
            return false;
        pos_ += token.size();
        return true;
    }
    template <typename NodeT>
    static std::shared_ptr<const NodeT> Make(std::string_view op, std::vector<std::shared_ptr<const NodeT>> kids) {
        auto node = std::make_shared<NodeT>();
        node->op = op;
        node->kids = std::move(kids);
        return node;
    }
    template <typename NodeT>
    std::shared_ptr<const NodeT> Ternary() {
        auto condition = Binary<NodeT>(0);
        if (!Eat("?")) return condition;
        auto yes = Ternary<NodeT>();
        if (!Eat(":")) ok_ = false;
        // Recursing here makes chains group to the right: "n==1 ? 0 : n==2 ? 1 : 2" gives 1 for n
        // = 2.
        auto no = Ternary<NodeT>();
        return Make<NodeT>("?:", {condition, yes, no});
    }
    // Binary operators by precedence, loosest first.
    template <typename NodeT>
    std::shared_ptr<const NodeT> Binary(int level) {
        static const std::vector<std::vector<std::string_view>> kLevels = {
            {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == static_cast<int>(kLevels.size())) return Unary<NodeT>();
        auto left = Binary<NodeT>(level + 1);
        // Folding into left groups equal operators from the left: 10 - 3 - 2 becomes (10 - 3) - 2
        // = 5. The loop ends when no operator of this level follows or a slip was found.
        for (bool more = true; more && ok_;) {
            more = false;
            for (std::string_view op : kLevels[static_cast<std::size_t>(level)]) {
                if (Eat(op)) {
                    left = Make<NodeT>(op, {left, Binary<NodeT>(level + 1)});
                    more = true;
                    break;
                }
            }
        }
        return left;
    }
    template <typename NodeT>
    std::shared_ptr<const NodeT> Unary() {
        // Takes another unary as its operand, so ! binds tighter than any binary operator: "!n ==
        // 0" means (!n) == 0.
        if (Eat("!")) return Make<NodeT>("!", {Unary<NodeT>()});
        Skip();
        if (Eat("(")) {
            auto inner = Ternary<NodeT>();
            if (!Eat(")")) ok_ = false;
            return inner;
        }
        if (pos_ < s_.size() && s_[pos_] == 'n') {
            ++pos_;
            return Make<NodeT>("n", {});
        }
        if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            unsigned long value = 0;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                value = value * 10 + static_cast<unsigned long>(s_[pos_++] - '0');
            auto node = std::make_shared<NodeT>();
            node->op = "#";
            node->value = value;
            return node;
        }
        ok_ = false;
        // A placeholder node keeps the callers' trees free of null kids; the cleared ok_ makes
        // Parse discard the result.
        return Make<NodeT>("#", {});
    }
};

// Copies through memcpy because the offset may be unaligned. The caller must ensure that four
// bytes are available at that position.
std::uint32_t Word(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    if (swapped) w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    return w;
}

}  // namespace

std::unique_ptr<MoCatalogue> MoCatalogue::Read(std::string_view bytes) {
    if (bytes.size() < 28) return nullptr;
    const std::uint32_t magic = Word(bytes, 0, false);
    // The magic word read in reversed byte order means that every later word needs swapping.
    const bool swapped = magic == 0xde120495u;
    if (!swapped && magic != 0x950412deu) return nullptr;
    const std::uint32_t count = Word(bytes, 8, swapped);
    const std::uint32_t originals = Word(bytes, 12, swapped);
    const std::uint32_t translations = Word(bytes, 16, swapped);
    auto entry = [&](std::uint32_t table, std::uint32_t i, std::string_view& out) {
        const std::size_t at = static_cast<std::size_t>(table) + 8u * i;
        if (at + 8 > bytes.size()) return false;
        const std::uint32_t length = Word(bytes, at, swapped), offset = Word(bytes, at + 4, swapped);
        // Comparing with the space left avoids overflow in offset + length: with 100 bytes, offset
        // 90 and length 20, 20 > 10 fails.
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        out = bytes.substr(offset, length);
        return true;
    };
    auto catalogue = std::make_unique<MoCatalogue>();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translated;
        // One bad entry rejects the whole catalogue, rather than leaving a partial one.
        if (!entry(originals, i, original) || !entry(translations, i, translated)) return nullptr;
        // A text with a plural is "singular\0plural"; its translations are its forms, each ended by \0.
        const std::string key(original.substr(0, original.find('\0')));
        std::vector<std::string> forms;
        // Runs at least once, so an empty translation still gives one empty form and forms.front()
        // is always valid.
        for (std::size_t start = 0;;) {
            const std::size_t end = translated.find('\0', start);
            forms.emplace_back(
                translated.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        if (key.empty()) {
            // The header: how many forms, and which for n.
            const std::string& header = forms.front();
            const auto pf = header.find("Plural-Forms:");
            if (pf != std::string::npos) {
                // Without a newline the count is huge, and substr clamps it to the end of the
                // header.
                const std::string line = header.substr(pf, header.find('\n', pf) - pf);
                const auto np = line.find("nplurals=");
                if (np != std::string::npos) catalogue->forms_ = std::strtoul(line.c_str() + np + 9, nullptr, 10);
                // This can't match inside "nplurals=", where an s stands before the equals sign.
                const auto pl = line.find("plural=");
                if (pl != std::string::npos) {
                    std::string expr = line.substr(pl + 7);
                    if (auto semi = expr.rfind(';'); semi != std::string::npos) expr.erase(semi);
                    // An unreadable expression leaves plural_ null, and PluralIndex then uses its
                    // one-or-other rule.
                    catalogue->plural_ = PluralParser(expr).Parse<Node>();
                }
            }
            // The header stays out of texts_, so Keys and size don't include it.
            continue;
        }
        // A repeated key replaces the earlier entry.
        catalogue->texts_[key] = Entry{std::move(forms), original.find('\0') != std::string_view::npos};
    }
    return catalogue;
}

// The pointer refers to a string held in texts_, so it's valid only while the catalogue lives. An
// empty translation counts as none.
const char* MoCatalogue::Find(std::string_view key) const {
    const auto it = texts_.find(std::string(key));
    return it == texts_.end() || it->second.forms.front().empty() ? nullptr : it->second.forms.front().c_str();
}

unsigned long MoCatalogue::PluralIndex(unsigned long n) const {
    const unsigned long index = plural_ ? plural_->Eval(n) : (n == 1 ? 0 : 1);
    // An index outside the declared count falls back to the first form: with two forms, a result
    // of 2 becomes 0.
    return index < forms_ ? index : 0;
}

const char* MoCatalogue::FindPlural(std::string_view singular, unsigned long n) const {
    const auto it = texts_.find(std::string(singular));
    if (it == texts_.end()) return nullptr;
    const unsigned long index = PluralIndex(n);
    const auto& forms = it->second.forms;
    // An entry may hold fewer forms than the header declares, so the index is checked again here.
    return index < forms.size() && !forms[index].empty() ? forms[index].c_str() : nullptr;
}

// The order is that of the hash map, so callers can't rely on it.
std::vector<std::string> MoCatalogue::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(texts_.size());
    for (const auto& [key, entry] : texts_) keys.push_back(key);
    return keys;
}

// Tells by the source text having a plural part, not by how many translated forms there are.
bool MoCatalogue::IsPlural(std::string_view key) const {
    const auto it = texts_.find(std::string(key));
    return it != texts_.end() && it->second.plural;
}

}  // namespace Engine
