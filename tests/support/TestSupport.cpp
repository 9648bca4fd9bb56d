// Shared helpers of the screen and network tests; the helpers themselves live in
// their own files beside this one.
namespace testsupport {
int anchor = 0;
}
