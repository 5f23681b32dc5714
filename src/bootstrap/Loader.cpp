/*
 * Turns a captured exception into text for Loader's error path, by rethrowing it and catching it
 * by reference.
 */
#include "bootstrap/Loader.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Tavrin::Base::Framework::Loader::Domain::LoaderDetail {
namespace {

std::string Demangle(const char* name) {
    int status = 0;
    // The demangled buffer is allocated with malloc, hence std::free; on failure the raw name is
    // used.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

} // namespace

std::string DescribeError(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        return "unknown error";
    } catch (const std::exception& e) {
        // typeid on the reference yields the thrown type: std::runtime_error("x") gives
        // "std::runtime_error: x".
        return Demangle(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        // A null pointer yields an empty message here, not "unknown error".
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace Tavrin::Base::Framework::Loader::Domain::LoaderDetail
