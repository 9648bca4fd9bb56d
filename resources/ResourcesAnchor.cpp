// The bundle's pictures and data files are compiled into this library as Qt resources;
// a static library needs at least one object of its own to carry them.
namespace verolt_resources { int anchor = 0; }
