// Compiled only for its precompiled header, which the libraries or test programs of its kind
// take (see cmake/Norvale.cmake).
