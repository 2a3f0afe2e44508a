// Placeholder translation unit for libraries whose sources are all headers so far.
