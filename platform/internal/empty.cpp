// Placeholder source so that the platform library links before its pieces exist.
