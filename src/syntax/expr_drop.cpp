// Destruction of expression chains. A left-nested chain (`a + b + c`,
// `x.f().g()`, `else if` ...) can be as long as the input; destroying it
// through the members' own destructors would recurse once per link. Each
// chain node instead hands its chain child to drop_chain, which unlinks and
// destroys the links one at a time.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// The child through which chains of this node kind grow, or null.
P<Expr>* chain_child(Expr& e) {
  switch (e.kind) {
    case ExprKind::Await: return &static_cast<ExprAwait&>(e).base;
    case ExprKind::Binary: return &static_cast<ExprBinary&>(e).left;
    case ExprKind::Call: return &static_cast<ExprCall&>(e).func;
    case ExprKind::Cast: return &static_cast<ExprCast&>(e).expr;
    case ExprKind::Field: return &static_cast<ExprField&>(e).base;
    case ExprKind::If: return &static_cast<ExprIf&>(e).else_branch;
    case ExprKind::Index: return &static_cast<ExprIndex&>(e).expr;
    case ExprKind::MethodCall: return &static_cast<ExprMethodCall&>(e).receiver;
    case ExprKind::Try: return &static_cast<ExprTry&>(e).expr;
    default: return nullptr;
  }
}

// Destroys `link` and the chain below it, one node at a time: each node
// loses its chain child before it is destroyed, so its destructor only
// destroys its other (shallow) children.
void drop_chain(P<Expr> link) {
  while (link) {
    P<Expr>* child = chain_child(*link);
    P<Expr> rest = child ? std::move(*child) : nullptr;
    link.reset();
    link = std::move(rest);
  }
}

}  // namespace

ExprAwait::~ExprAwait() { drop_chain(std::move(base)); }
ExprBinary::~ExprBinary() { drop_chain(std::move(left)); }
ExprCall::~ExprCall() { drop_chain(std::move(func)); }
ExprCast::~ExprCast() { drop_chain(std::move(expr)); }
ExprField::~ExprField() { drop_chain(std::move(base)); }
ExprIf::~ExprIf() { drop_chain(std::move(else_branch)); }
ExprIndex::~ExprIndex() { drop_chain(std::move(expr)); }
ExprMethodCall::~ExprMethodCall() { drop_chain(std::move(receiver)); }
ExprTry::~ExprTry() { drop_chain(std::move(expr)); }

}  // namespace kestrel::syntax
