// Shared helpers of the tests that need only the foundation; the helpers themselves
// live in their own files beside this one.
namespace testsupport_core {
int anchor = 0;
}
