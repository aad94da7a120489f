// Console queries over widgets.
#include "engine/core/Console.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Initialising this constant runs the lambda, and that is what registers the query. A bad path and
// a node without a Text fail with different messages; an empty string is still a value.
const bool registered = [] {
  Console::RegisterQuery("text", 1, 1, "text PATH (a text widget's string)", [](const Args& a) {
    std::string error;
    Node* n = Console::FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    auto* t = n->GetComponent<Text>();
    if (!t) return QueryResult::Fail("node " + n->Path() + " has no Text");
    return QueryResult::Value(t->text);
  });
  return true;
}();

}  // namespace
}  // namespace engine
