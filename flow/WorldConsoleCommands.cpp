// Console queries of the world's breakables: the shatter pool's pieces,
// made at scene start and out in the world.
#include <string>

#include "engine/core/Console.h"
#include "weapons/ShatterPool.h"

namespace {

using engine::Args;
using engine::QueryResult;
namespace Console = engine::Console;

QueryResult PiecesQuery(const Args& a) {
  ShatterPool* pool = ShatterPool::instance;
  if (!pool) return QueryResult::Fail("no ShatterPool in the scene");
  if (a.empty()) return QueryResult::Value(std::to_string(pool->totalPieces()));
  if (a[0] == "out") return QueryResult::Value(std::to_string(pool->ActiveCount()));
  return QueryResult::Value(std::to_string(pool->ActiveCount(a[0])));
}

const bool registered = [] {
  Console::RegisterQuery("pieces", 0, 1,
                         "pieces [out|KIND] (pieces the shatter pool made, or those out in the world, of one kind)",
                         PiecesQuery);
  return true;
}();

}  // namespace
