#pragma once

#include "updatehelpers/common/VTError.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// The installer's error codes, all of the error domain "Vantry".
enum VTInstallerErrorCode : int64_t {
    VTErrorUnsupportedFormat = 3,
    VTErrorZipExtractionFailed = 4,
    VTErrorNoAppInZip = 5,
    VTErrorDiskImageMountFailed = 6,
    VTErrorMountPointMissing = 7,
    VTErrorNoAppInDiskImage = 8,
    VTErrorInstalledAppSignature = 100,
    VTErrorRequirementUnavailable = 101,
    VTErrorUpdateSignatureUnreadable = 102,
    VTErrorUpdateUnsigned = 103,
    VTErrorSignatureMismatch = 104,
    VTErrorCodeSignatureInvalid = 105,
    VTErrorArchiveNotDeveloperIDSigned = 107,
    VTErrorWorkingDirectoryInvalid = 110,
    VTErrorTemporaryBaseInvalid = 111,
    VTErrorVerificationFailed = 200,
    VTErrorNewKeyMismatch = 203,
    VTErrorArchiveUnverified = 210,
    VTErrorPublicKeyRequired = 211,
    VTErrorTargetNotWritable = 300,
    VTErrorFolderWriteTestFailed = 301,
    VTErrorRestoreFailed = 302,
    VTErrorSwapBeforePrepare = 600,
    VTErrorHostDidNotQuit = 601,
    VTErrorHostUnidentified = 602,
};

inline constexpr const char* kVTBackupPathKey = "backupPath";

// The status values of the code-signing checks, kept so that texts and log lines read as they always have.
inline constexpr int kVTSigningStatusUnsigned = -67062;
inline constexpr int kVTSigningStatusRequirementFailed = -67050;

// Makes an error of the domain "Vantry".
VTError vtMakeInstallerError(int64_t code, std::string description,
                             std::optional<std::string> recoverySuggestion = std::nullopt,
                             std::shared_ptr<const VTError> underlying = nullptr,
                             std::map<std::string, std::string> extra = {});

// Translation of the installer's texts: the English text is the key into the update framework's strings table;
// without a translation (always so on this platform unless a lookup is installed) the English text is used. A
// translation whose placeholders differ from the English text's is ignored.
using VTTranslationLookup = std::function<std::optional<std::string>(const std::string& english)>;
void vtSetTranslationLookup(VTTranslationLookup lookup);
std::string vtLocalizedString(const std::string& english);

// How an error reads where a log line shows the error itself rather than its description.
std::string vtErrorLogDescription(const VTError& error);

namespace VTInstallerErrors {

VTError unsupportedFormat();
VTError zipExtractionFailed();
VTError noAppInZip();
VTError diskImageMountFailed(int exitStatus);
VTError mountPointMissing(const std::string& mountPoint);
VTError noAppInDiskImage();

VTError installedAppSignature(int status, const std::string& bundlePath);  // 100
VTError requirementUnavailable(int status);                                 // 101
VTError updateSignatureUnreadable(int status);                              // 102
VTError updateUnsigned(std::shared_ptr<const VTError> underlying);          // 103
VTError signatureMismatch(std::shared_ptr<const VTError> underlying);       // 104
VTError codeSignatureInvalid(int status, std::shared_ptr<const VTError> underlying);  // 105
VTError archiveNoTeam(const std::string& installedAppPath);                 // 107, first text
VTError archiveRequirementUnavailable(const std::string& team, int status);  // 107, second text
VTError archiveNotSigned(int status, const std::string& archivePath);        // 107, third text
VTError archiveWrongTeam(const std::string& team, int status, std::shared_ptr<const VTError> underlying);  // 107, fourth

VTError workingDirectoryInvalid();                          // 110
VTError temporaryBaseInvalid(const std::string& basePath);  // 111
VTError workingDirectoryNotCreated(int errorNumber);        // POSIX domain

VTError verificationFailed(bool publicKeyConfigured, const VTError& codeSigningError);  // 200
VTError newKeyMismatch();                                                               // 203
VTError archiveUnverified(std::shared_ptr<const VTError> underlying);                   // 210
VTError publicKeyRequired();                                                            // 211

VTError targetNotWritable(const std::string& bundleName, bool folderWritable);  // 300
VTError folderWriteTestFailed(const VTError& writeError);                       // 301
VTError restoreFailed(const std::string& backupPath, std::shared_ptr<const VTError> underlying);  // 302

VTError swapBeforePrepare();  // 600
VTError hostDidNotQuit();     // 601
VTError hostUnidentified();   // 602

// Errors of the system's domains raised by the installer's file operations.
VTError invalidURL(const std::string& text);    // NSCocoaErrorDomain 262
VTError invalidURLs(const std::string& text);   // NSCocoaErrorDomain 258
VTError atomicSwapUnavailable();                // NSCocoaErrorDomain 3328
VTError atomicSwapFailed(int errorNumber);      // NSPOSIXErrorDomain

} // namespace VTInstallerErrors
