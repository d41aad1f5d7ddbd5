#include "list/Narrow.h"

bool NarrowToGames(const std::vector<std::string>& /*lines*/,
                   const std::vector<std::string>& /*gameFiles*/, size_t /*limit*/,
                   NarrowResult& /*result*/, std::string& error,
                   const NarrowProgress& /*progress*/) {
    error = "narrowing is not built yet";
    return false;
}
