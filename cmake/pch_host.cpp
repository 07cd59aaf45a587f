// The unit that makes a shared precompiled header: it has no code of its own.
