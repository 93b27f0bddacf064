/*
 * Reads a token stream one token tree at a time for the parsers. Peeks leave the position alone,
 * the eat functions return nothing on a mismatch, and the expect functions throw an Error located
 * at the current token. A group counts as one tree: entering it moves the outer cursor past it and
 * yields a second cursor over its contents, which carries the same parse state. Lookahead1
 * remembers the alternatives that did not match, to name them in one message. DepthGuard and
 * ChainLinks count against the limits held in the shared state.
 */
#include "syntax/cursor.hpp"

namespace kestrel::syntax {

namespace {

std::string describe_group(Delim d) {
  switch (d) {
    case Delim::Paren: return "parentheses";
    case Delim::Brace: return "curly braces";
    case Delim::Bracket: return "square brackets";
    case Delim::None: return "invisible group";
  }
  return "group";
}

std::string backquoted(std::string_view s) {
  std::string out = "`";
  out += s;
  out += '`';
  return out;
}

}  // namespace

// At the end this is `end_`, which for a group's cursor is the closing delimiter. A group is
// represented by its opening delimiter, so that an error points at the `(` and not at the whole
// group.
Span Cursor::span() const {
  const TokenTree* t = peek();
  if (!t) return end_;
  return t->is_group() ? t->open() : t->span;
}

// The counterpart of span() for the end of a range: a group is represented by its closing
// delimiter. With nothing consumed yet there is no previous token, and the current one stands in.
Span Cursor::prev_span() const {
  if (pos_ == 0 || pos_ > ts_->size()) return span();
  const TokenTree& t = (*ts_)[pos_ - 1];
  return t.is_group() ? t.close() : t.span;
}

bool Cursor::peek_ident(size_t n) const {
  const TokenTree* t = peek(n);
  // A raw identifier is accepted whatever its text: `r#type` passes while `type` is refused as a
  // keyword.
  return t && t->is_ident() && (t->raw || !is_keyword(t->text()));
}

bool Cursor::peek_any_ident(size_t n) const {
  const TokenTree* t = peek(n);
  return t && t->is_ident();
}

namespace {

// A `$l:lifetime` fragment from a macro_rules! expansion arrives as an
// invisible group holding exactly the lifetime's two tokens.
bool is_grouped_lifetime(const TokenTree& t) {
  if (!t.is_group(Delim::None) || t.stream()->size() != 2) return false;
  const TokenTree& apos = (*t.stream())[0];
  // Joint spacing means the apostrophe is attached to what follows, which is what makes the two
  // tokens a lifetime.
  return apos.is_punct('\'') && apos.spacing == tok::Spacing::Joint && (*t.stream())[1].is_ident();
}

}  // namespace

// A plain lifetime takes up two trees and a grouped one takes up one, so a caller that looks past
// a lifetime cannot assume a fixed offset.
bool Cursor::peek_lifetime(size_t n) const {
  const TokenTree* t = peek(n);
  if (t && is_grouped_lifetime(*t)) return true;
  if (!t || !t->is_punct('\'') || t->spacing != tok::Spacing::Joint) return false;
  const TokenTree* id = peek(n + 1);
  return id && id->is_ident();
}

bool Cursor::peek_literal(size_t n) const {
  const TokenTree* t = peek(n);
  return t && t->is_literal();
}

bool Cursor::peek_group(Delim d, size_t n) const {
  const TokenTree* t = peek(n);
  return t && t->is_group(d);
}

const TokenTree& Cursor::next() {
  if (eof()) error("expected a token");
  // error() throws, so the index is in range. The reference points into the stream and not to a
  // copy.
  return (*ts_)[pos_++];
}

FixedToken Cursor::expect_keyword(std::string_view kw) {
  if (!peek_keyword(kw)) error("expected " + backquoted(kw));
  return FixedToken::at((*ts_)[pos_++].span);
}

std::optional<FixedToken> Cursor::eat_keyword(std::string_view kw) {
  if (!peek_keyword(kw)) return std::nullopt;
  return FixedToken::at((*ts_)[pos_++].span);
}

// Takes one token per character of `p`, which must not be empty. Slots beyond its length repeat
// the last span: after `#`, every slot holds the span of that one token.
FixedToken Cursor::expect_punct(std::string_view p) {
  if (!peek_punct(p)) error("expected " + backquoted(p));
  FixedToken t;
  for (size_t i = 0; i < p.size(); ++i) t.spans[i] = (*ts_)[pos_ + i].span;
  for (size_t i = p.size(); i < t.spans.size(); ++i) t.spans[i] = t.spans[p.size() - 1];
  pos_ += p.size();
  return t;
}

std::optional<FixedToken> Cursor::eat_punct(std::string_view p) {
  if (!peek_punct(p)) return std::nullopt;
  return expect_punct(p);
}

Ident Cursor::expect_ident() {
  if (!peek_ident()) error("expected identifier");
  const TokenTree& t = (*ts_)[pos_++];
  return Ident(t.text(), t.span, t.raw);
}

// Accepts keywords too, for places such as `crate` or `self` in a visibility.
Ident Cursor::expect_any_ident() {
  if (!peek_any_ident()) error("expected identifier");
  const TokenTree& t = (*ts_)[pos_++];
  return Ident(t.text(), t.span, t.raw);
}

Lifetime Cursor::expect_lifetime() {
  if (!peek_lifetime()) error("expected lifetime");
  const TokenTree& first = (*ts_)[pos_];
  if (first.is_group()) {
    // The grouped form: one token tree; the lifetime keeps its own spans.
    const TokenTree& apos = (*first.stream())[0];
    const TokenTree& id = (*first.stream())[1];
    // The group is a single tree in this stream, although the lifetime inside it has two tokens;
    // the plain form below advances by two.
    pos_ += 1;
    return Lifetime(apos.span, Ident(id.text(), id.span, id.raw));
  }
  Span apos = first.span;
  const TokenTree& id = (*ts_)[pos_ + 1];
  pos_ += 2;
  return Lifetime(apos, Ident(id.text(), id.span, id.raw));
}

Lit Cursor::expect_literal() {
  if (!peek_literal()) error("expected literal");
  const TokenTree& t = (*ts_)[pos_++];
  return Lit{t.text(), t.span};
}

Cursor Cursor::expect_group(Delim d, Delimited* spans) {
  if (!peek_group(d)) error("expected " + describe_group(d));
  const TokenTree& t = (*ts_)[pos_++];
  if (spans) *spans = Delimited{t.span, t.open(), t.close()};
  // The inner cursor ends at the closing delimiter, so running out of tokens inside a group is
  // reported there. This cursor is already past the group, so leftovers inside go unnoticed unless
  // the caller uses expect_end() on the inner one.
  return Cursor(*t.stream(), t.close(), state_);
}

const TokenTree* Cursor::peek_group_tree(Delim d) const { return peek_group(d) ? peek() : nullptr; }

void Cursor::expect_end() const {
  if (!eof()) error("unexpected token");
}

// Copies the trees from `start` up to the current position. `start` must be an earlier pos() of
// this same cursor, since the size is computed as `pos_ - start`.
TokenStream Cursor::tokens_since(size_t start) const {
  TokenStream out;
  out.reserve(pos_ - start);
  for (size_t i = start; i < pos_; ++i) out.push((*ts_)[i]);
  return out;
}

void Cursor::error(const std::string& message) const {
  // With no token left to point at, the message gets a prefix and the location is `end_`.
  if (eof()) throw Error("unexpected end of input, " + message, end_);
  throw Error(message, span());
}

// Reports the whole consumed range, from the first token at `start` to the last one read. If
// nothing was consumed since `start`, there is no range and the current token is used.
void Cursor::error_since(size_t start, const std::string& message) const {
  if (start >= pos_) error(message);
  const TokenTree& first = (*ts_)[start];
  throw Error(message, first.is_group() ? first.open() : first.span, prev_span());
}

// Only a failed test is recorded. The order of the tests is therefore the order of the names in
// the message.
bool Lookahead1::keyword(std::string_view kw) {
  if (c_.peek_keyword(kw)) return true;
  expected_.push_back(backquoted(kw));
  return false;
}

bool Lookahead1::punct(std::string_view p) {
  if (c_.peek_punct(p)) return true;
  expected_.push_back(backquoted(p));
  return false;
}

bool Lookahead1::ident() {
  if (c_.peek_ident()) return true;
  expected_.push_back("identifier");
  return false;
}

bool Lookahead1::lifetime() {
  if (c_.peek_lifetime()) return true;
  expected_.push_back("lifetime");
  return false;
}

bool Lookahead1::literal() {
  if (c_.peek_literal()) return true;
  expected_.push_back("literal");
  return false;
}

bool Lookahead1::group(Delim d) {
  if (c_.peek_group(d)) return true;
  expected_.push_back(describe_group(d));
  return false;
}

// One name gives "expected a", two give "expected a or b", and three or more give "expected one
// of: a, b, c".
std::string expected_message(const std::vector<std::string>& expected) {
  if (expected.empty()) return "unexpected token";
  if (expected.size() == 1) return "expected " + expected[0];
  if (expected.size() == 2) return "expected " + expected[0] + " or " + expected[1];
  std::string msg = "expected one of: ";
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i) msg += ", ";
    msg += expected[i];
  }
  return msg;
}

std::string Lookahead1::message() const { return expected_message(expected_); }

void Lookahead1::error() const {
  // Nothing was tested, so there is no alternative to name and only the position is reported.
  if (expected_.empty()) {
    if (c_.eof()) throw Error("unexpected end of input", c_.end_span());
    throw Error("unexpected token", c_.span());
  }
  c_.error(message());
}

namespace {

[[noreturn]] void too_deep(const Cursor& c) {
  // With `retry` set, hitting a limit throws NeedsLargerStack in place of the error for the user.
  // Both counters below end here.
  if (c.state()->limits.retry) throw NeedsLargerStack{};
  throw Error("nesting is too deep", c.span());
}

}  // namespace

DepthGuard::DepthGuard(const Cursor& c) : state_(c.state()) {
  // Checked before the increment, so a constructor that throws leaves the depth as it was. With a
  // limit of 2, the guards at depth 0 and 1 succeed and a third nested one fails.
  if (state_->depth >= state_->limits.depth) too_deep(c);
  ++state_->depth;
}

// Counts each link twice: in the shared total, which is what the limit applies to, and in
// `links_`, this object's own share of it.
void ChainLinks::add(const Cursor& c) {
  if (state_->chain_links >= state_->limits.chain_links) too_deep(c);
  ++state_->chain_links;
  ++links_;
}

}  // namespace kestrel::syntax
