// Carries the precompiled header that other targets of the same kind reuse; it has no code of its own.
