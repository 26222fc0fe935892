/*
 * Folds the errno values of a failed start into fewer Windows error numbers, several to one. A
 * value without a case of its own becomes ERROR_INVALID_FUNCTION, so even 0 does not come back as
 * success.
 */
#include "platform/shell/launch_result.h"

#include "platform/win_constants.h"

#include <cerrno>

namespace platform {

int launchErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
    // fork gives EAGAIN at a process limit, and exec gives E2BIG for oversized arguments.
    case EAGAIN:
    case E2BIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_FORMAT;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace platform
