/*
 * Builds the installer's errors, each with a domain, a code and a finished text. A text starts as
 * an English format, which for some errors is first offered to a replaceable translation lookup,
 * and is then filled with its arguments in order. A translation is used only if its placeholders
 * match those of the English text, so the filling works the same for both. The lookup is shared by
 * all callers and guarded by a mutex. Underlying errors are held through shared pointers, which
 * lets the log form print a whole chain.
 */
#include "updatehelpers/installer/VTInstallerErrors.h"

#include "updatehelpers/common/VTLog.h"

#include <mutex>
#include <vector>

namespace {

// Every text of the error table, in English; the keys of the strings table.
namespace Text {
// Since the English text is itself the lookup key, changing even one character of a translated
// entry makes its existing translation go unfound.
constexpr const char* kUnsupportedFormat = "Unsupported file format";
constexpr const char* kZipExtractionFailed = "Failed to extract zip";
constexpr const char* kNoAppInZip = "No .app bundle found in zip";
// Placeholders are filled by position, so their order must match the argument list in the function
// that uses the text.
constexpr const char* kDiskImageMountFailed = "Failed to mount DMG (exit code %d)";
constexpr const char* kMountPointMissing = "Mount point does not exist: %@";
constexpr const char* kNoAppInDiskImage = "No .app bundle found in DMG";
constexpr const char* kInstalledAppUnsigned = "Current app bundle is not code signed: %@";
constexpr const char* kInstalledAppUnreadable = "Failed to get code signature from current app (OSStatus %d): %@";
constexpr const char* kRequirementUnavailable = "Failed to extract signing requirements from current app (OSStatus %d)";
constexpr const char* kUpdateSignatureUnreadable = "Failed to get code signature from update (OSStatus %d)";
constexpr const char* kUpdateUnsigned =
    "The current app is code signed, but the update is not signed. Please ensure the update is properly signed.";
// The curly apostrophe, written as an escape, is part of the string; a plain one would make a
// different text.
constexpr const char* kSignatureMismatch =
    "Code signature of the update doesn\u2019t match the current app. Updates must be signed with the same Apple "
    "Developer certificate.";
constexpr const char* kCodeSignatureInvalid = "Code signature verification failed (OSStatus %d)";
constexpr const char* kArchiveNoTeam =
    "Cannot validate archive by Developer ID: no Team ID could be read from the installed app at %@";
constexpr const char* kArchiveRequirement = "Could not create Developer ID requirement for team %@ (OSStatus %d)";
constexpr const char* kArchiveNotSigned = "The downloaded archive is not Apple code signed (OSStatus %d): %@";
constexpr const char* kArchiveWrongTeam =
    "The downloaded archive is not Developer ID signed with the installed app's team %@ (OSStatus %d)";
constexpr const char* kWorkingDirectoryInvalid = "Secure working directory failed post-creation validation";
constexpr const char* kTemporaryBaseInvalid = "Temporary directory base failed validation: %@";
constexpr const char* kWorkingDirectoryNotCreated = "Could not create secure working directory (%s)";
// This text and the next take the same single argument, so verificationFailed can choose between
// them without changing its call.
constexpr const char* kVerificationFailedNoKey =
    "Update verification failed. No EdDSA key configured and code signature doesn\u2019t match: %@";
constexpr const char* kVerificationFailedWithKey =
    "Update verification failed. Neither the download\u2019s EdDSA signature nor the code signature of the "
    "extracted app could be verified: %@";
constexpr const char* kNewKeyMismatch =
    "Update verification failed. The new version ships an EdDSA key that does not match its own signature, which "
    "would break future updates.";
constexpr const char* kArchiveUnverified =
    "Update verification failed: the download\u2019s signature could not be verified, so it was not installed.";
constexpr const char* kPublicKeyRequired =
    "Privileged installation requires an EdDSA public key (VTPublicEDKey) in the app\u2019s Info.plist so the update "
    "can be verified before extraction. Add an EdDSA key and sign your updates with it.";
// The pair differs in what it blames, the bundle or the folder around it, and both take the
// bundle's name.
constexpr const char* kTargetReadOnly =
    "Cannot update %@ because it is read-only or you don't have permission to modify it.";
constexpr const char* kTargetFolderReadOnly =
    "Cannot update %@ because the folder containing it is read-only or you don't have permission to modify it.";
constexpr const char* kFolderWriteTestFailed = "Cannot update because the installation folder is not writable: %@";
constexpr const char* kRestoreFailed =
    "The update failed and the original application could not be restored automatically. A backup of the previous "
    "version was kept at %@.";
constexpr const char* kPermissionsSuggestion =
    "Check the file permissions in Finder (File > Get Info) and make sure you have read and write access.";
constexpr const char* kSwapBeforePrepare = "Swap requested before bundle was prepared";
constexpr const char* kHostDidNotQuit = "The application did not quit; the update was not applied.";
constexpr const char* kHostUnidentified = "Could not identify the requesting application.";
constexpr const char* kAtomicSwapUnavailable = "Atomic swap not available on this system";
constexpr const char* kAtomicSwapFailed = "Atomic swap failed: %s";
} // namespace Text

// A static inside a function is created on first use, so the mutex is ready even for a call made
// while other globals are still being set up.
std::mutex& lookupMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns the stored function itself, not a copy, so read or replace it only while holding
// lookupMutex. It starts out empty, which means no translation.
VTTranslationLookup& lookup() {
    static VTTranslationLookup installed;
    return installed;
}

// The conversions of a format in order ("%@", "%d", "%s"...), so a translation can be checked against its key.
std::vector<std::string> placeholders(const std::string& format) {
    // Kept in order and with repeats, so "%@ (%d)" gives "%@", "%d", which is not equal to the
    // list from "%d (%@)".
    std::vector<std::string> found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // A doubled percent sign stands for a literal one and takes no argument, so both
        // characters are passed over.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips width, precision and length characters to reach the conversion letter: in "%5d" at
        // i = 0, j stops at 2 and the entry is "%5d". A positional form such as "%1$@" stops at
        // the dollar sign and gives "%1$", which matches no plain "%@".
        size_t j = i + 1;
        while (j < format.size() && std::string("0123456789.-l").find(format[j]) != std::string::npos)
            ++j;
        // With a percent sign at the very end, substr is cut to the string's end and the entry is
        // "%" alone.
        found.push_back(format.substr(i, j - i + 1));
        i = j;
    }
    return found;
}

// Fills "%@" and "%s" with texts and "%d" with numbers, in order; nothing else is interpreted.
struct Argument {
    std::string text;
    // The constructors are left implicit so that a call can list mixed values, as in {status,
    // bundlePath}. A character pointer must not be null, because std::string cannot be built from
    // one.
    Argument(const std::string& s) : text(s) {}
    Argument(const char* s) : text(s) {}
    Argument(int value) : text(std::to_string(value)) {}
};

// Turns "Failed to mount DMG (exit code %d)" with {2} into "Failed to mount DMG (exit code 2)".
// The result is not scanned again, so a path that contains "%@" is inserted as it is and does not
// use up the next argument.
std::string fill(const std::string& format, std::initializer_list<Argument> arguments) {
    std::string out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            // The letter only marks the place, as arguments are already text. If they run out, the
            // placeholder vanishes from the result; surplus arguments are ignored.
            if (kind == '@' || kind == 'd' || kind == 's') {
                if (next != arguments.end())
                    out += (next++)->text;
                ++i;
                continue;
            }
        }
        // Other characters are copied unchanged, including a percent sign before an unknown letter
        // or at the end. A form with a width such as "%5d" is therefore not filled.
        out += format[i];
    }
    return out;
}

// Looks up first and fills afterwards, because the table knows the format with its placeholders
// and not the finished sentence.
std::string translated(const char* english, std::initializer_list<Argument> arguments) {
    return fill(vtLocalizedString(english), arguments);
}

// Makes a copy on the heap, so the new error can outlive the caller's own.
std::shared_ptr<const VTError> shared(const VTError& error) { return std::make_shared<const VTError>(error); }

// For errors that carry a domain other than the installer's own; recovery suggestion, underlying
// error and extra values are left unset.
VTError systemError(const char* domain, int64_t code, std::string description) {
    VTError error;
    error.domain = domain;
    error.code = code;
    error.description = std::move(description);
    return error;
}

} // namespace

// The one place that sets the installer's domain. Text arrives already translated and filled, and
// is stored as given.
VTError vtMakeInstallerError(int64_t code, std::string description, std::optional<std::string> recoverySuggestion,
                             std::shared_ptr<const VTError> underlying, std::map<std::string, std::string> extra) {
    VTError error;
    error.domain = kVTErrorDomain;
    error.code = code;
    error.description = std::move(description);
    error.recoverySuggestion = std::move(recoverySuggestion);
    error.underlying = std::move(underlying);
    error.extra = std::move(extra);
    return error;
}

// Takes effect for later texts only, as errors already built hold finished strings. Passing an
// empty function switches translation off.
void vtSetTranslationLookup(VTTranslationLookup newLookup) {
    std::lock_guard<std::mutex> lock(lookupMutex());
    lookup() = std::move(newLookup);
}

// Falls back to the English text when there is no lookup, no translation, an empty one, or one
// whose placeholders differ.
std::string vtLocalizedString(const std::string& english) {
    std::optional<std::string> translation;
    {
        // The lookup runs while the mutex is held. It must not call back into vtLocalizedString or
        // vtSetTranslationLookup, since a std::mutex locked again by the same thread would hang or
        // worse.
        std::lock_guard<std::mutex> lock(lookupMutex());
        if (lookup())
            translation = lookup()(english);
    }
    // For the key "Mount point does not exist: %@", a translation that lost its "%@" is turned
    // down, because the path would otherwise be missing from the message.
    if (!translation || translation->empty() || placeholders(*translation) != placeholders(english))
        return english;
    return *translation;
}

// Calls itself for the underlying error, so a chain of three errors prints as three nested
// descriptions, outermost first. Recovery suggestion and extra values are not printed, and the
// text is meant for logs, so it is not translated.
std::string vtErrorLogDescription(const VTError& error) {
    std::string text = "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \""
                       + error.description + "\"";
    if (error.underlying)
        text += " UserInfo={NSUnderlyingError=" + vtErrorLogDescription(*error.underlying) + "}";
    return text;
}

namespace VTInstallerErrors {

// This and the other extraction errors down to noAppInDiskImage go through translated, so their
// texts follow the installed lookup.
VTError unsupportedFormat() {
    return vtMakeInstallerError(VTErrorUnsupportedFormat, translated(Text::kUnsupportedFormat, {}));
}

VTError zipExtractionFailed() {
    return vtMakeInstallerError(VTErrorZipExtractionFailed, translated(Text::kZipExtractionFailed, {}));
}

VTError noAppInZip() { return vtMakeInstallerError(VTErrorNoAppInZip, translated(Text::kNoAppInZip, {})); }

VTError diskImageMountFailed(int exitStatus) {
    return vtMakeInstallerError(VTErrorDiskImageMountFailed, translated(Text::kDiskImageMountFailed, {exitStatus}));
}

VTError mountPointMissing(const std::string& mountPoint) {
    return vtMakeInstallerError(VTErrorMountPointMissing, translated(Text::kMountPointMissing, {mountPoint}));
}

VTError noAppInDiskImage() {
    return vtMakeInstallerError(VTErrorNoAppInDiskImage, translated(Text::kNoAppInDiskImage, {}));
}

// Both cases share one error code; only the text tells an unsigned application from one whose
// signature could not be read. From here to workingDirectoryNotCreated the texts stay in English,
// since fill or the plain constant is used directly.
VTError installedAppSignature(int status, const std::string& bundlePath) {
    if (status == kVTSigningStatusUnsigned)
        return vtMakeInstallerError(VTErrorInstalledAppSignature, fill(Text::kInstalledAppUnsigned, {bundlePath}));
    return vtMakeInstallerError(VTErrorInstalledAppSignature, fill(Text::kInstalledAppUnreadable, {status, bundlePath}));
}

VTError requirementUnavailable(int status) {
    return vtMakeInstallerError(VTErrorRequirementUnavailable, fill(Text::kRequirementUnavailable, {status}));
}

VTError updateSignatureUnreadable(int status) {
    return vtMakeInstallerError(VTErrorUpdateSignatureUnreadable, fill(Text::kUpdateSignatureUnreadable, {status}));
}

// The underlying pointer may be null; the log form then leaves that part out.
VTError updateUnsigned(std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorUpdateUnsigned, Text::kUpdateUnsigned, std::nullopt, std::move(underlying));
}

VTError signatureMismatch(std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorSignatureMismatch, Text::kSignatureMismatch, std::nullopt,
                                std::move(underlying));
}

VTError codeSignatureInvalid(int status, std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorCodeSignatureInvalid, fill(Text::kCodeSignatureInvalid, {status}),
                                std::nullopt, std::move(underlying));
}

// This error and the three after it carry the same code, so callers can treat them as one kind of
// failure while the text keeps the exact reason.
VTError archiveNoTeam(const std::string& installedAppPath) {
    return vtMakeInstallerError(VTErrorArchiveNotDeveloperIDSigned, fill(Text::kArchiveNoTeam, {installedAppPath}));
}

VTError archiveRequirementUnavailable(const std::string& team, int status) {
    return vtMakeInstallerError(VTErrorArchiveNotDeveloperIDSigned, fill(Text::kArchiveRequirement, {team, status}));
}

VTError archiveNotSigned(int status, const std::string& archivePath) {
    return vtMakeInstallerError(VTErrorArchiveNotDeveloperIDSigned,
                                fill(Text::kArchiveNotSigned, {status, archivePath}));
}

// The arguments follow the order of the text, team before status; in archiveNotSigned the status
// comes first.
VTError archiveWrongTeam(const std::string& team, int status, std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorArchiveNotDeveloperIDSigned, fill(Text::kArchiveWrongTeam, {team, status}),
                                std::nullopt, std::move(underlying));
}

VTError workingDirectoryInvalid() {
    return vtMakeInstallerError(VTErrorWorkingDirectoryInvalid, Text::kWorkingDirectoryInvalid);
}

VTError temporaryBaseInvalid(const std::string& basePath) {
    return vtMakeInstallerError(VTErrorTemporaryBaseInvalid, fill(Text::kTemporaryBaseInvalid, {basePath}));
}

// Built as a POSIX error, so the errno value is handed on as the error's number and also spelled
// out in the text. The caller must pass a saved value, as errno itself is not read here.
VTError workingDirectoryNotCreated(int errorNumber) {
    return vtPosixError(errorNumber, fill(Text::kWorkingDirectoryNotCreated, {vtErrnoText(errorNumber)}));
}

// The code is the same with and without a configured key. The code-signing description appears in
// the text, and the full error is kept underneath for the log.
VTError verificationFailed(bool publicKeyConfigured, const VTError& codeSigningError) {
    const char* format = publicKeyConfigured ? Text::kVerificationFailedWithKey : Text::kVerificationFailedNoKey;
    return vtMakeInstallerError(VTErrorVerificationFailed, translated(format, {codeSigningError.description}),
                                std::nullopt, shared(codeSigningError));
}

VTError newKeyMismatch() { return vtMakeInstallerError(VTErrorNewKeyMismatch, translated(Text::kNewKeyMismatch, {})); }

// The cause goes only into the underlying error, as the text has no placeholder for it.
VTError archiveUnverified(std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorArchiveUnverified, translated(Text::kArchiveUnverified, {}), std::nullopt,
                                std::move(underlying));
}

VTError publicKeyRequired() { return vtMakeInstallerError(VTErrorPublicKeyRequired, Text::kPublicKeyRequired); }

// True for the folder means the bundle itself is what cannot be written, so the text about the
// bundle is chosen; false selects the text about the folder. The suggestion is translated
// separately from the main text.
VTError targetNotWritable(const std::string& bundleName, bool folderWritable) {
    const char* format = folderWritable ? Text::kTargetReadOnly : Text::kTargetFolderReadOnly;
    return vtMakeInstallerError(VTErrorTargetNotWritable, translated(format, {bundleName}),
                                vtLocalizedString(Text::kPermissionsSuggestion));
}

// Used when permissions looked sufficient but writing the probe failed, so the description of that
// failure is put into the text.
VTError folderWriteTestFailed(const VTError& writeError) {
    return vtMakeInstallerError(VTErrorFolderWriteTestFailed,
                                translated(Text::kFolderWriteTestFailed, {writeError.description}),
                                vtLocalizedString(Text::kPermissionsSuggestion), shared(writeError));
}

// The backup path is in the text for the reader and again in the extra values under
// kVTBackupPathKey, so code can find the backup without taking a translated sentence apart.
VTError restoreFailed(const std::string& backupPath, std::shared_ptr<const VTError> underlying) {
    return vtMakeInstallerError(VTErrorRestoreFailed, translated(Text::kRestoreFailed, {backupPath}), std::nullopt,
                                std::move(underlying), {{kVTBackupPathKey, backupPath}});
}

// This error and the two after it use the English constant as it is, without asking the lookup.
VTError swapBeforePrepare() { return vtMakeInstallerError(VTErrorSwapBeforePrepare, Text::kSwapBeforePrepare); }
VTError hostDidNotQuit() { return vtMakeInstallerError(VTErrorHostDidNotQuit, Text::kHostDidNotQuit); }
VTError hostUnidentified() { return vtMakeInstallerError(VTErrorHostUnidentified, Text::kHostUnidentified); }

// The text passed in becomes the whole description, with no format around it. These three errors
// carry the Cocoa domain, so code that compares only numbers could confuse them with the
// installer's own codes; compare the domain as well.
VTError invalidURL(const std::string& text) { return systemError(kNSCocoaErrorDomain, 262, text); }
VTError invalidURLs(const std::string& text) { return systemError(kNSCocoaErrorDomain, 258, text); }
VTError atomicSwapUnavailable() { return systemError(kNSCocoaErrorDomain, 3328, Text::kAtomicSwapUnavailable); }

// Keeps the errno value as the error's number, so a caller can tell one reason for the failed swap
// from another without reading the text.
VTError atomicSwapFailed(int errorNumber) {
    return vtPosixError(errorNumber, fill(Text::kAtomicSwapFailed, {vtErrnoText(errorNumber)}));
}

} // namespace VTInstallerErrors
