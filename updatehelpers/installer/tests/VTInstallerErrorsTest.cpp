/*
 * Fixes what the error builders of VTInstallerErrors put into a VTError: domain, code, text,
 * recovery suggestion, cause and extra values. Callers and logs rely on these, so texts are
 * compared byte for byte in most places. The tests also cover the translation lookup, which is
 * shared by the whole process and therefore has to be reset by the test that sets it, and the
 * one-line form written to the log.
 */
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <gtest/gtest.h>

using namespace VTInstallerErrors;

namespace {

// A recognizable POSIX error with code 5, used wherever a builder needs an underlying error. The
// log test finds its code and text again.
std::shared_ptr<const VTError> cause() { return std::make_shared<const VTError>(vtPosixError(5, "disk trouble")); }

struct Case {
    VTError error;
    int64_t code;
    const char* description;
};

// One row for each builder or branch. Codes are not unique: 100 covers two texts and 107 covers
// four, so the description has to tell them apart. The status -67062 switches the first text of
// code 100, while -1 falls back to the general one that prints the number.
TEST(VTInstallerErrors, CodesAndEnglishTexts) {
    const Case cases[] = {
        {unsupportedFormat(), 3, "Unsupported file format"},
        {zipExtractionFailed(), 4, "Failed to extract zip"},
        {noAppInZip(), 5, "No .app bundle found in zip"},
        {diskImageMountFailed(2), 6, "Failed to mount DMG (exit code 2)"},
        {mountPointMissing("/run/x"), 7, "Mount point does not exist: /run/x"},
        {noAppInDiskImage(), 8, "No .app bundle found in DMG"},
        {installedAppSignature(-67062, "/A.app"), 100, "Current app bundle is not code signed: /A.app"},
        {installedAppSignature(-1, "/A.app"), 100, "Failed to get code signature from current app (OSStatus -1): /A.app"},
        {requirementUnavailable(-9), 101, "Failed to extract signing requirements from current app (OSStatus -9)"},
        {updateSignatureUnreadable(-9), 102, "Failed to get code signature from update (OSStatus -9)"},
        {updateUnsigned(cause()), 103,
         "The current app is code signed, but the update is not signed. Please ensure the update is properly signed."},
        {signatureMismatch(cause()), 104,
         "Code signature of the update doesn\u2019t match the current app. Updates must be signed with the same Apple "
         "Developer certificate."},
        {codeSignatureInvalid(-3, cause()), 105, "Code signature verification failed (OSStatus -3)"},
        {archiveNoTeam("/A.app"), 107,
         "Cannot validate archive by Developer ID: no Team ID could be read from the installed app at /A.app"},
        {archiveRequirementUnavailable("TEAM1", -4), 107,
         "Could not create Developer ID requirement for team TEAM1 (OSStatus -4)"},
        {archiveNotSigned(-67062, "/s/u.zip"), 107, "The downloaded archive is not Apple code signed (OSStatus -67062): /s/u.zip"},
        {archiveWrongTeam("TEAM1", -67050, cause()), 107,
         "The downloaded archive is not Developer ID signed with the installed app's team TEAM1 (OSStatus -67050)"},
        {workingDirectoryInvalid(), 110, "Secure working directory failed post-creation validation"},
        {temporaryBaseInvalid("/tmp"), 111, "Temporary directory base failed validation: /tmp"},
        {verificationFailed(false, vtPosixError(1, "X")), 200,
         "Update verification failed. No EdDSA key configured and code signature doesn\u2019t match: X"},
        {newKeyMismatch(), 203,
         "Update verification failed. The new version ships an EdDSA key that does not match its own signature, which "
         "would break future updates."},
        {archiveUnverified(cause()), 210,
         "Update verification failed: the download\u2019s signature could not be verified, so it was not installed."},
        {publicKeyRequired(), 211,
         "Privileged installation requires an EdDSA public key (VTPublicEDKey) in the app\u2019s Info.plist so the "
         "update can be verified before extraction. Add an EdDSA key and sign your updates with it."},
        {targetNotWritable("A.app", true), 300,
         "Cannot update A.app because it is read-only or you don't have permission to modify it."},
        {targetNotWritable("A.app", false), 300,
         "Cannot update A.app because the folder containing it is read-only or you don't have permission to modify it."},
        {folderWriteTestFailed(vtPosixError(28, "No space left on device")), 301,
         "Cannot update because the installation folder is not writable: No space left on device"},
        {restoreFailed("/Apps/A (backup 12345678).app", cause()), 302,
         "The update failed and the original application could not be restored automatically. A backup of the "
         "previous version was kept at /Apps/A (backup 12345678).app."},
        {swapBeforePrepare(), 600, "Swap requested before bundle was prepared"},
        {hostDidNotQuit(), 601, "The application did not quit; the update was not applied."},
        {hostUnidentified(), 602, "Could not identify the requesting application."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.domain, "Vantry");
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_EQ(c.error.description, c.description);
        // Only the two permission errors offer something the user can do. Every other code has to
        // leave the suggestion unset, not empty.
        const bool hasSuggestion = c.code == 300 || c.code == 301;
        EXPECT_EQ(c.error.recoverySuggestion.has_value(), hasSuggestion) << c.code;
    }
}

TEST(VTInstallerErrors, RecoverySuggestionUnderlyingErrorAndBackupPath) {
    const VTError writable = folderWriteTestFailed(vtPosixError(28, "No space left on device"));
    EXPECT_EQ(*writable.recoverySuggestion,
              "Check the file permissions in Finder (File > Get Info) and make sure you have read and write access.");
    // The system's message appears in the description, but its code 28 can be read only from the
    // underlying error.
    ASSERT_TRUE(writable.underlying);
    EXPECT_EQ(writable.underlying->code, 28);

    // With true the text speaks of the EdDSA signature; the false row in the table above says
    // instead that no key is configured. In both, the cause's text closes the sentence.
    const VTError verification = verificationFailed(true, vtPosixError(1, "signed by someone else"));
    EXPECT_NE(verification.description.find("EdDSA signature"), std::string::npos);
    EXPECT_TRUE(verification.description.ends_with(": signed by someone else"));
    ASSERT_TRUE(verification.underlying);

    // The key is there even when the path is empty. at() would throw if it were missing, so a
    // reader can tell an empty backup path from a different kind of error.
    EXPECT_EQ(restoreFailed("", cause()).extra.at("backupPath"), "");
    EXPECT_EQ(restoreFailed("/b", cause()).extra.at("backupPath"), "/b");
    EXPECT_TRUE(restoreFailed("/b", cause()).underlying);
}

// Errors that resemble the system's own use the Cocoa or POSIX domain instead of Vantry, so a code
// such as 262 has to be read together with its domain.
TEST(VTInstallerErrors, SystemDomainErrors) {
    EXPECT_EQ(invalidURL("Invalid URL for quarantine removal").domain, "NSCocoaErrorDomain");
    EXPECT_EQ(invalidURL("x").code, 262);
    EXPECT_EQ(invalidURLs("x").code, 258);
    EXPECT_EQ(atomicSwapUnavailable().code, 3328);
    EXPECT_EQ(atomicSwapUnavailable().description, "Atomic swap not available on this system");
    EXPECT_EQ(atomicSwapFailed(13).domain, "NSPOSIXErrorDomain");
    // The number passed in is an errno: 13 becomes "Permission denied" after the fixed prefix, and
    // no number appears in the text.
    EXPECT_EQ(atomicSwapFailed(13).description, "Atomic swap failed: Permission denied");
    EXPECT_EQ(workingDirectoryNotCreated(13).description, "Could not create secure working directory (Permission denied)");
}

// Translated texts are looked up first and formatted afterwards; a translation with other placeholders is ignored;
// some codes are never translated.
TEST(VTInstallerErrors, TranslationRules) {
    // The lookup is given the English template with its placeholders still in it, so it compares
    // with "%d" and not with a finished sentence.
    vtSetTranslationLookup([](const std::string& english) -> std::optional<std::string> {
        if (english == "Failed to mount DMG (exit code %d)")
            return std::string("Image nicht eingebunden (Code %d)");
        // One value is supplied but the translation asks for two. Formatting it would read an
        // argument that does not exist, so the English text is used.
        if (english == "Mount point does not exist: %@")
            return std::string("Kein Einhängepunkt: %@ %@");
        if (english.starts_with("Update verification failed: the download"))
            return std::string("Download nicht geprüft.");
        // An answer is offered here on purpose, to show that publicKeyRequired does not take it.
        if (english.starts_with("Privileged installation"))
            return std::string("nie übersetzt");
        // No answer means the English text is kept.
        return std::nullopt;
    });
    EXPECT_EQ(diskImageMountFailed(3).description, "Image nicht eingebunden (Code 3)");
    EXPECT_EQ(mountPointMissing("/m").description, "Mount point does not exist: /m");
    EXPECT_EQ(archiveUnverified(cause()).description, "Download nicht geprüft.");
    EXPECT_TRUE(publicKeyRequired().description.starts_with("Privileged installation requires"));
    // The lookup outlives this test; left in place it would turn up in the texts of tests that run
    // later. The line after it shows that English is back.
    vtSetTranslationLookup(nullptr);
    EXPECT_EQ(diskImageMountFailed(3).description, "Failed to mount DMG (exit code 3)");
}

TEST(VTInstallerErrors, LogDescriptionNamesDomainCodeAndCause) {
    const VTError error = archiveUnverified(cause());
    // The cause is written in the same form inside UserInfo, so one log line holds both codes, 210
    // and 5.
    EXPECT_EQ(vtErrorLogDescription(error),
              "Error Domain=Vantry Code=210 \"" + error.description
                  + "\" UserInfo={NSUnderlyingError=Error Domain=NSPOSIXErrorDomain Code=5 \"disk trouble\"}");
}

} // namespace
