/*
 * Builds a JSON document from parser events while keeping a stack of the containers still open, so
 * that a failure can be placed in terms of scene nodes. ParseSceneJson feeds the text to the
 * builder; an event that returns false stops the parse, and by then the stack has been copied out
 * as a list of keys and element numbers. Describe walks that list through the half-built document,
 * turning the node levels into a path and whatever is left into a field.
 */
#include "engine/core/SceneJson.h"

#include <vector>

namespace engine {

using json = nlohmann::json;

namespace {

// Builds the document like the library's own parser, keeping the way down to
// the value being read so an error can say where it happened.
class LocatingBuilder : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string message;
  std::vector<std::string> location;  // keys and element numbers, outermost first

  bool null() override { return Add(nullptr); }
  bool boolean(bool v) override { return Add(v); }
  bool number_integer(number_integer_t v) override { return Add(v); }
  bool number_unsigned(number_unsigned_t v) override { return Add(v); }
  bool number_float(number_float_t v, const string_t&) override { return Add(v); }
  bool string(string_t& v) override { return Add(std::move(v)); }
  bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& k) override {
    stack_.back().key = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, ...": the
    // bracketed id means nothing to whoever wrote the file.
    if (!what.empty() && what[0] == '[') {
      const size_t close = what.find("] ");
      if (close != std::string::npos) what.erase(0, close + 2);
    }
    Fail(what);
    return false;
  }

 private:
  struct Frame {
    json* container;
    std::string key;  // objects: the key being read
  };

  // Reads the location from the containers still open, so it must run before any of them is
  // popped. For {"nodes":[{"name":"A"}, x the array holds one element, so the failing one is
  // number 1.
  void Fail(const std::string& why) {
    message = why;
    location.clear();
    for (size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      const bool innermost = i + 1 == stack_.size();
      if (f.container->is_array()) {
        // Below the innermost level the child being read is already stored.
        const size_t n = f.container->size();
        location.push_back(std::to_string(innermost ? n : n - 1));
      } else {
        location.push_back(f.key);
      }
    }
  }

  json* Store(json&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Frame& top = stack_.back();
    if (top.container->is_array()) {
      top.container->push_back(std::move(v));
      return &top.container->back();
    }
    // Finds an earlier entry or creates one, so a duplicate key ends up with its last value.
    json& slot = (*top.container)[top.key];
    slot = std::move(v);
    return &slot;
  }
  bool Add(json&& v) {
    Store(std::move(v));
    return true;
  }
  bool Open(json&& v) {
    // Counts open containers: with 256 open, the next object or array is refused before it is
    // stored.
    if (int(stack_.size()) >= kMaxSceneJsonDepth) {
      Fail("nested deeper than " + std::to_string(kMaxSceneJsonDepth) + " levels");
      return false;
    }
    // Store runs before the push because it attaches the value to the current top. The pointer
    // stays valid while the frame is open, since the parent takes no further element until this
    // one closes.
    stack_.push_back({Store(std::move(v)), {}});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::vector<Frame> stack_;
};

// Allows nine digits at most, so std::stoul cannot overflow on the result.
bool IsIndex(const std::string& s) {
  return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Turns the way down into a node path and the field below the innermost node.
void Describe(const json& root, const std::vector<std::string>& location, SceneJsonError* error) {
  const json* cur = &root;
  size_t i = 0;
  std::string path, parentPath;
  while (i + 1 < location.size() && (location[i] == "nodes" || location[i] == "children") &&
         IsIndex(location[i + 1]) && cur->is_object()) {
    const json* list = cur->contains(location[i]) ? &(*cur)[location[i]] : nullptr;
    const size_t index = std::stoul(location[i + 1]);
    const json* node = list && list->is_array() && index < list->size() ? &(*list)[index] : nullptr;
    parentPath = path;
    // A name helps only if it was read before the error; otherwise the node appears by number, as
    // in "/#2".
    if (node && node->is_object() && node->contains("name") && (*node)["name"].is_string())
      path += "/" + (*node)["name"].get<std::string>();
    else
      path += "/#" + location[i + 1];
    // The failing element was never stored, so there is nothing to descend into.
    if (!node) {
      cur = nullptr;
      i += 2;
      break;
    }
    cur = node;
    i += 2;
  }
  std::string field;
  if (cur && i + 1 < location.size() && location[i] == "components" && IsIndex(location[i + 1]) &&
      cur->is_object() && cur->contains("components")) {
    const json& list = (*cur)["components"];
    const size_t index = std::stoul(location[i + 1]);
    // With the type "Collider" already read, components, 1, size, 1 becomes "Collider.size[1]";
    // without it the loop below yields "components[1].size[1]".
    if (list.is_array() && index < list.size() && list[index].is_object() && list[index].contains("type") &&
        list[index]["type"].is_string()) {
      field = list[index]["type"].get<std::string>();
      i += 2;
    }
  }
  for (; i < location.size(); ++i) {
    if (IsIndex(location[i]) && !field.empty())
      field += "[" + location[i] + "]";
    else
      field += (field.empty() ? "" : ".") + location[i];
  }
  if (field.empty() && i >= 2 && i == location.size()) {
    // The node itself is broken: name the place in its parent's list.
    error->nodePath = parentPath.empty() ? "/" : parentPath;
    // For nodes, 2 with no third node stored, this gives the path "/" and the field "nodes[2]".
    error->field = location[i - 2] + "[" + location[i - 1] + "]";
    return;
  }
  // An error under a key outside the nodes is placed at "/"; with no container open, both strings
  // stay empty.
  error->nodePath = path.empty() && !field.empty() ? "/" : path;
  error->field = field;
}

}  // namespace

// On failure *out is left untouched. The error pointer may be null, but out may not.
bool ParseSceneJson(const std::string& text, json* out, SceneJsonError* error) {
  LocatingBuilder builder;
  bool ok = false;
  try {
    ok = json::sax_parse(text, &builder);
  } catch (const json::exception& e) {
    builder.message = e.what();
  }
  if (ok) {
    *out = std::move(builder.root);
    return true;
  }
  if (error) {
    Describe(builder.root, builder.location, error);
    error->message = "not valid JSON: " + builder.message;
  }
  return false;
}

}  // namespace engine
