#pragma once
// Reads and writes a component's named fields as text, for the console and
// for tools. Names may go into structs and arrays with dots ("inner.radius",
// "numbers.2"); "numbers.length" is an array's size. Vectors and colours are
// written "x,y,z" without blanks so they stay one word on the console.
#include <optional>
#include <string>

namespace engine {

class Component;

std::optional<std::string> ReadFieldText(Component& c, const std::string& name, std::string* error);
bool WriteFieldText(Component& c, const std::string& name, const std::string& value, std::string* error);

}  // namespace engine
