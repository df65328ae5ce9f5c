#include "base/StartResults.h"

bool StartResultText(TStartResult code, std::string &message)
{
    switch (code) {
    case kStartFileNotFound: message = "file not found"; break;
    case kStartPathNotFound: message = "path not found"; break;
    case kStartAccessDenied: message = "access denied"; break;
    case kStartOutOfMemory: message = "not enough memory"; break;
    case kStartFailed: message = "failed Execution"; break;
    case kStartSharingViolation: message = "sharing violation"; break;
    case 27: message = "filename association incomplete or invalid"; break;
    case 28: message = "DDE request timed out"; break;
    case 29: message = "DDE transaction failed"; break;
    case 30: message = "DDE busy"; break;
    case kStartNoAssociation: message = "no application associated with the given filename extension"; break;
    case kStartDllNotFound: message = "dynamic-link library not found"; break;
    default: break;
    }
    return StartSucceeded(code);
}
