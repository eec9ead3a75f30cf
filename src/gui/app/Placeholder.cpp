// The GUI library starts here; its windows live in the area folders beside this one.
namespace {
[[maybe_unused]] int placeholder = 0;
}
