/*
 * Carries the settings of an old INI file into a document's options by way of one table, kEntries,
 * and a value array of the same length. ReadWriteINI walks the table in order, filling m_values
 * and, at fixed places between entries, the parts that are no table entry: mail accounts, toolbar
 * bands, sync preferences, e-mail formats and folders. ConvertOut then sets the options rank by
 * rank, not in table order. The update-check values travel through the published converter
 * parameters instead of this object, so the same set must be published for both calls.
 * ReadWriteINI has to come first, since ConvertOut passes on whatever the object holds.
 */
#include "components/converter/OldSettings.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/OldIniFile.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cstring>

namespace old_qb {
namespace {

// The indices GetSysColor takes for window text and button text; ReadEntry uses them for the
// defaults written as windowtext and btntext.
constexpr int kColorWindowText = 8;
constexpr int kColorButtonText = 18;

// How an entry is read.
enum class T { Bool, Int, UInt, Float, Double, String, Font, Colour, Char };
// How it is set as an option.
enum class As {
    // The entries of this kind have rank 0, which ConvertOut never asks for. They stay in the
    // table so that their values are read and can be looked up with GetValue.
    None,         // read and not carried over
    Bool,
    Int,
    String,
    Double,
    Font,
    Colour,
    BoolNotZero,  // an int, set as whether it is not 0
    BoolBit0,     // an int of which only bit 0 counts
    CharString,   // one character, set as a string of it
    ReplyStyle,   // 0 to 4, anything else 0
    EMailFormat,  // 0 or 1, anything else 0
    False,        // always set to false
};

// The entries in the order they are read; rank orders the setting.
struct Entry {
    // Entries of one section must stand together: ReadWriteINI acts on each change of section, so
    // if Bars came up twice, the bands would be read twice.
    const char* section;
    // ReadEntry and ReadWriteINI pick out some entries by key alone, without the section, so such
    // a key must not be used again in another section.
    const char* key;
    T type;
    // May be null only for Int and String, where null stands for 0 and an empty text; the other
    // types read through the pointer at once.
    const char* def;        // the default as text ("face:points" for fonts)
    const char* group;
    const char* current;
    As as;
    // Has to be one of the ranks that ConvertOut calls; an entry with any other rank is read but
    // never set, and nothing reports it.
    int rank;
};

// The e-mail grid's columns: "+" shown, "-" hidden.
constexpr char kGridHeaderDefault[] = "+Subject|+From|+To|-Cc|-Bcc|-Reply To|+Time|+Sent";
constexpr char kVirusExtensions[] =
    "386;acm;acv;adt;ax;bat;bin;btm;cla;com;cpl;csc;csh;dll;do?;drv;exe;hlp;ht?;js?;jt;mdb;mp?;mso;ob?;ocx;ov?;pdf;pif;"
    "pl;pm;pot;pp?;rtf;scr;sh;sh?;smm;sys;vb?;vsd;vss;vst;vxd;ws?;xl?;";
// Only a default for reading: the Shortcuts entry is of kind None, so neither this text nor the
// file's own reaches the options.
constexpr char kShortcuts[] = "DL=FO;DS=FS;P=FP;CY=FX;G=TS;N=IN;F=M;OJ=SJ;OS=SI;E=EE\\EE;DC=FC;L=IT;R=IDR;DW=AO;DM=AO";

// Ranks: the order of the settings steps.
constexpr int kMiscFirst = 10, kRecycleBinOption = 11, kMiscSecond = 30, kStamps = 35, kMiscThird = 40,
              kEMail = 50, kView = 60, kUpdatesDir = 62, kAutoDelete = 64, kFilePath = 65, kSnippets = 66;

// An entry's index here is also its index in m_values. The order matters where an entry uses an
// earlier value: DefaultLogFont stands before SummaryFont1 to 8, DefaultFontColor before
// SummaryColor1 to 8, MarkLinesInReply before ReplyStyle, and MaxFileLength before
// MaxFileLengthMeasure. An entry moved ahead of the one it uses would see the value from before
// this read. The summary levels shift by one, because the file counts from 1 and the options from
// 0: SummaryFont1 sets SummaryFont0.
const Entry kEntries[] = {
    {"Misc", "DataMarker", T::String, "--", nullptr, nullptr, As::None, 0},
    {"Misc", "AutoHyperlinking", T::Bool, "1", "EditorGroup", "AutoHyperlinking", As::Bool, kMiscFirst},
    {"Misc", "CtrlEnterEmailSending", T::Bool, "0", "Email", "ET_CtrlEnterEmailSending", As::Bool, kMiscFirst},
    {"Misc", "CurrentComplexityLevel", T::Int, nullptr, "AppGroup", "AppReadOnlyMode", As::Int, kMiscFirst},
    {"Misc", "ShowIconsTips", T::Bool, "1", "SelectorGroup", "SelectorShowIconTips", As::Bool, kMiscFirst},
    {"Misc", "RedEnvelopeTogglesMailFilterUnread", T::Bool, "0", "Email", "RedEnvelopeTogglesMailFilterUnread",
     As::Bool, kMiscFirst},
    {"Misc", "AllowJScript", T::Bool, "1", "Internet", "AllowJScript", As::Bool, kMiscFirst},
    {"Misc", "PasteURLAsWebPage", T::Bool, "1", "SelectorGroup", "SelectorPasteURLAsWebPage", As::Bool, kMiscFirst},
    {"Misc", "PasteHTMLAsWebPage", T::Bool, "0", "SelectorGroup", "SelectorPasteHTMLAsWebPage", As::Bool, kMiscFirst},
    {"Misc", "m_bLockEncryptedText", T::Bool, "1", "EditorGroup", "LockEncryptedText", As::Bool, kMiscFirst},
    {"Misc", "ShowBrelmontSiteQuartely", T::Bool, "1", "Update", "ShowBrelmontSiteQuartely", As::Bool, kMiscFirst},
    {"Misc", "HelpFileAutoDownload", T::Bool, "1", "Update", "AutoDownloadHelpFile", As::Bool, kMiscFirst},
    {"Misc", "UpdatesDir", T::String, nullptr, "Update", "UpdatesDir", As::String, kUpdatesDir},
    {"Misc", "UseHTTPProxy", T::Bool, "0", "Internet", "UseHTTPProxy", As::Bool, kMiscSecond},
    {"Misc", "HTTPProxy", T::String, "", "Internet", "HTTPProxy", As::String, kMiscSecond},
    {"Misc", "HTTPProxyPort", T::String, "", "Internet", "HTTPProxyPort", As::String, kMiscSecond},
    {"Misc", "UseFTPProxy", T::Bool, "0", "Internet", "UseFTPProxy", As::Bool, kMiscSecond},
    {"Misc", "FTPProxy", T::String, "", "Internet", "FTPProxy", As::String, kMiscSecond},
    {"Misc", "FTPProxyPort", T::String, "", "Internet", "FTPProxyPort", As::String, kMiscSecond},
    {"Misc", "ImageCompression", T::Int, "75", "Image", "ImageCompression", As::Int, kMiscSecond},
    {"Misc", "ShowUIAfterScan", T::Bool, "0", "Image", "ShowUIAfterScan", As::Bool, kMiscSecond},
    {"Misc", "InsertImageAsThumbnail", T::Bool, "1", "Image", "InsertImageAsThumbnail", As::Bool, kMiscSecond},
    {"Misc", "ThumbnailSize", T::Double, "2.0", "Image", "ThumbnailSize", As::Double, kMiscSecond},
    {"Misc", "Shortcuts", T::String, kShortcuts, nullptr, nullptr, As::None, 0},
    {"Misc", "Snippets", T::String, "", "SnippetsGroup", "SnippetsStrings", As::String, kSnippets},
    {"Misc", "LiteralCaptions", T::Bool, "1", "SelectorGroup", "SelectorLiteralCaptions", As::Bool, kMiscSecond},
    {"Misc", "DoubleEscape", T::Bool, "0", "AppGroup", "DoubleEscape", As::Bool, kMiscSecond},
    {"Misc", "PlaceOnTop", T::Bool, "0", "AppGroup", "PlaceNewOnTop", As::Bool, kMiscSecond},
    {"Misc", "TabType", T::Int, "0", "AppGroup", "TabType", As::Int, kMiscSecond},
    {"Misc", "BasicTabInches", T::Float, "0.5", "AppGroup", "BasicTabInches", As::Double, kMiscSecond},
    {"Misc", "nSpacesPerTab", T::Int, "4", "AppGroup", "SpacesPerTab", As::Int, kMiscSecond},
    {"Misc", "ShowBasics", T::Bool, "0", "AppGroup", "ShowBasics", As::Bool, kMiscSecond},
    {"Misc", "SendToRecycleBin", T::Int, "0", "SelectorGroup", "SelectorSendToRecycleBin", As::BoolNotZero,
     kRecycleBinOption},
    {"Misc", "RemoteSharedFileAccesID", T::String, "", "AppGroup", "RemoteFileAccessID", As::String, kMiscSecond},
    {"Misc", "ShowScreenLabels", T::Bool, "1", "AppGroup", "ShowScreenLabels", As::Bool, kMiscSecond},
    {"Misc", "SkipNonAlpha", T::Bool, "1", "SelectorGroup", "SelectorSkipNonAlpha", As::Bool, kMiscSecond},
    // The note stamp settings, read from "Misc" after "SkipNonAlpha".
    {"Misc", "CaretMarker", T::String, "^", "StampingGroup", "CaretMarker", As::String, kStamps},
    {"Misc", "StampDateMarker", T::String, "@d", "StampingGroup", "DateMarker", As::String, kStamps},
    {"Misc", "StampDatePrefix", T::String, "", "StampingGroup", "DatePrefix", As::String, kStamps},
    {"Misc", "StampDateSuffix", T::String, " ", "StampingGroup", "DateSuffix", As::String, kStamps},
    {"Misc", "StampDateLongFormat", T::Bool, "0", "StampingGroup", "LongDateFormat", As::Bool, kStamps},
    {"Misc", "StampTimeMarker", T::String, "@t", "StampingGroup", "TimeMarker", As::String, kStamps},
    {"Misc", "StampTimePrefix", T::String, "", "StampingGroup", "TimePrefix", As::String, kStamps},
    {"Misc", "StampTimeSuffix", T::String, " ", "StampingGroup", "TimeSuffix", As::String, kStamps},
    {"Misc", "StampShowSecs", T::Bool, "0", "StampingGroup", "TimeShowSeconds", As::Bool, kStamps},
    {"Misc", "StampCountMarker", T::String, "@k", "StampingGroup", "CountMarker", As::String, kStamps},
    {"Misc", "StampCountPrefix", T::String, "", "StampingGroup", "CountPrefix", As::String, kStamps},
    {"Misc", "StampCountSuffix", T::String, " ", "StampingGroup", "CountSuffix", As::String, kStamps},
    {"Misc", "StampCounter", T::Int, "1", "StampingGroup", "CountCurrentValue", As::Int, kStamps},
    {"Misc", "StampDurationPrefix", T::String, "", "StampingGroup", "DurationPrefix", As::String, kStamps},
    {"Misc", "StampDurationSuffix", T::String, " ", "StampingGroup", "DurationSuffix", As::String, kStamps},
    {"Misc", "StampAddressMarker", T::String, "@A", "StampingGroup", "AddressMarker", As::String, kStamps},
    {"Misc", "PasteHtmlWithURL", T::Bool, "0", "ShooterGroup", "ShooterPasteHtmlWithURL", As::Bool, kStamps},
    {"Misc", "ShowParagraphs", T::Int, "0", nullptr, nullptr, As::None, 0},
    {"Misc", "AutoSaveActive", T::Int, "1", "SavingGroup", "AutoSaves", As::BoolBit0, kMiscThird},
    {"Misc", "Async", T::Bool, "1", "SavingGroup", "UseAsyncSave", As::Bool, kMiscThird},
    {"Misc", "SkipCaptionEditForNotes", T::Int, "0", "AppGroup", "SkipCaptionEdit", As::BoolBit0, kMiscThird},
    {"Misc", "AutoSaveMinutes", T::Int, "10", "SavingGroup", "AutoSaveMinutes", As::Int, kMiscThird},
    {"Misc", "MaxFileLength", T::Int, "5120", "SavingGroup", "SavingMaxFileLength", As::Int, kMiscThird},
    {"Misc", "MaxFileLengthMeasure", T::Int, "0", "SavingGroup", "SavingMaxFileLengthMeasure", As::Int, kMiscThird},
    {"Misc", "CreateBAKs", T::Bool, "1", "SavingGroup", "SavingCreateBak", As::Bool, kMiscThird},
    {"Misc", "AutoBakOnExit", T::Bool, "1", "SavingGroup", "SavingAutoBakOnExit", As::Bool, kMiscThird},
    {"Misc", "SeriesBackupPath", T::String, "", "SavingGroup", "SeriesBackupPath", As::String, kMiscThird},
    {"Misc", "NumberOfBAKsInSeries", T::Int, "10", "SavingGroup", "NumberOfBaks", As::Int, kMiscThird},
    {"Misc", "OldestBAKAgeInSeries", T::Int, "180", "SavingGroup", "OldestBakAge", As::Int, kMiscThird},
    {"Misc", "AutoFileRecovery", T::Bool, "0", "SavingGroup", "AutoFileRecovery", As::Bool, kMiscThird},
    {"Misc", "SelectorIconsTips", T::Bool, "0", nullptr, nullptr, As::None, 0},
    {"Misc", "SummaryByPointSize", T::Int, "0", "Summary", "SummaryByPointSize", As::BoolBit0, kMiscThird},
    {"Misc", "SummaryPageBreakIncr", T::Int, "10", "Summary", "SummaryPageBreakIncr", As::Int, kMiscThird},
    {"Misc", "SummaryDefaultTabs", T::Bool, "0", "Summary", "SummaryDefaultTabs", As::Bool, kMiscThird},
    {"Misc", "SummaryTabInches", T::Float, "0.2", "Summary", "SummaryTabInches", As::Double, kMiscThird},
    {"Misc", "SummaryCaptionsOnly", T::Bool, "0", "Summary", "SummaryCaptionsOnly", As::Bool, kMiscThird},
    {"Misc", "FileDelimiter", T::String, "\r--", "EditorGroup", "NoteDelimiter", As::String, kMiscThird},
    {"Misc", "FieldMarker", T::Char, "[", "EditorGroup", "FieldMarker", As::CharString, kMiscThird},
    {"Misc", "TicklerMarker", T::Char, "*", "EditorGroup", "TicklerMarker", As::CharString, kMiscThird},
    {"Misc", "DefaultLogFont", T::Font, "Arial:10", "Font", "NoteFont", As::Font, kMiscThird},
    {"Misc", "DefaultFontColor", T::Colour, "windowtext", "Font", "NoteTextColor", As::Colour, kMiscThird},
    {"Misc", "FormsLogFont", T::Font, "Arial:8", "Font", "FormFont", As::Font, kMiscThird},
    {"Misc", "FormsFontColor", T::Colour, "windowtext", "Font", "FormTextColor", As::Colour, kMiscThird},
    {"Misc", "lfWindowCaptions", T::Font, "Arial:8", "Font", "CaptionsFont", As::Font, kMiscThird},
    {"Misc", "crWindowCaptions", T::Colour, "btntext", "Font", "CaptionsTextColor", As::Colour, kMiscThird},
    {"Misc", "AppFont", T::Font, "Arial:9", "Font", "SelectorFont", As::Font, kMiscThird},
    {"Misc", "MapperFont", T::Font, "Arial:7", "Font", "MapperFont", As::Font, kMiscThird},
    {"Misc", "SummaryFont1", T::Font, "+2", "Font", "SummaryFont0", As::Font, kMiscThird},
    {"Misc", "SummaryFont2", T::Font, "+4", "Font", "SummaryFont1", As::Font, kMiscThird},
    {"Misc", "SummaryFont3", T::Font, "+6", "Font", "SummaryFont2", As::Font, kMiscThird},
    {"Misc", "SummaryFont4", T::Font, "+8", "Font", "SummaryFont3", As::Font, kMiscThird},
    {"Misc", "SummaryFont5", T::Font, "+10", "Font", "SummaryFont4", As::Font, kMiscThird},
    {"Misc", "SummaryFont6", T::Font, "+12", "Font", "SummaryFont5", As::Font, kMiscThird},
    {"Misc", "SummaryFont7", T::Font, "+14", "Font", "SummaryFont6", As::Font, kMiscThird},
    {"Misc", "SummaryFont8", T::Font, "+16", "Font", "SummaryFont7", As::Font, kMiscThird},
    {"Misc", "SummaryColor1", T::Colour, "note", "Font", "SummaryColor0", As::Colour, kMiscThird},
    {"Misc", "SummaryColor2", T::Colour, "note", "Font", "SummaryColor1", As::Colour, kMiscThird},
    {"Misc", "SummaryColor3", T::Colour, "note", "Font", "SummaryColor2", As::Colour, kMiscThird},
    {"Misc", "SummaryColor4", T::Colour, "note", "Font", "SummaryColor3", As::Colour, kMiscThird},
    {"Misc", "SummaryColor5", T::Colour, "note", "Font", "SummaryColor4", As::Colour, kMiscThird},
    {"Misc", "SummaryColor6", T::Colour, "note", "Font", "SummaryColor5", As::Colour, kMiscThird},
    {"Misc", "SummaryColor7", T::Colour, "note", "Font", "SummaryColor6", As::Colour, kMiscThird},
    {"Misc", "SummaryColor8", T::Colour, "note", "Font", "SummaryColor7", As::Colour, kMiscThird},
    {"Misc", "AnimatedSelector", T::Bool, "1", "SelectorGroup", "SelectorSizeIsAutomatic", As::Bool, kMiscThird},
    {"Misc", "ShowSelectorSizeBar", T::Bool, "0", "SelectorGroup", "SelectorShowSizeBar", As::False, kMiscThird},
    {"Misc", "SelectorSizeBarRecurse", T::Bool, "0", "SelectorGroup", "SelectorSizeBarRecurse", As::False,
     kMiscThird},
    {"Misc", "EditCaptionBySingleClick", T::Bool, "1", "SelectorGroup", "SelectorEditCaptionOnClick", As::Bool,
     kMiscThird},
    {"Misc", "MinWorkspaceWidth", T::Int, "10", "SelectorGroup", "MinWorkspaceWidth", As::Int, kMiscThird},
    {"Misc", "ShowPinUpInTaskbar", T::Bool, "0", "ViewGroup", "ShowPinUpInTaskbar", As::Bool, kMiscThird},
    {"Misc", "OverstuffingThreshold", T::Int, "50", "AppGroup", "OverstuffThreshold", As::Int, kMiscThird},
    {"Misc", "DoNotArchiveToDosEtc", T::Bool, "0", "AppGroup", "DoNotArchiveToDos", As::Bool, kMiscThird},

    {"EMail", "CheckEMail", T::Bool, "0", "LocalMail", "CheckLocalMail", As::Bool, kEMail},
    {"EMail", "CheckEMailFreq", T::Int, "1", "LocalMail", "CheckLocalMail", As::Int, kEMail},
    {"EMail", "EMailStack", T::String, "", "LocalMail", "LocalMailStack", As::String, kEMail},
    {"EMail", "AutoLoad", T::Bool, "1", "LocalMail", "AutoGetLocalMail", As::Bool, kEMail},
    {"EMail", "PlayEMailSound", T::Bool, "1", "Email", "PlayEMailSound", As::Bool, kEMail},
    {"EMail", "EMailSound", T::String, "MailBeep", "Email", "EMailSound", As::String, kEMail},
    {"EMail", "MarkLinesInReply", T::Bool, "1", "Email", "ET_MarkLinesInReply", As::Bool, kEMail},
    {"EMail", "ReplyStyle", T::Int, nullptr, "Email", "ET_ReplyStyle", As::ReplyStyle, kEMail},
    {"EMail", "SortIntoDeliveries", T::Bool, "1", "Email", "SortIntoDeliveries", As::Bool, kEMail},
    {"EMail", "CreateNewDeliveries", T::Bool, "1", "Email", "CreateNewDeliveries", As::Bool, kEMail},
    {"EMail", "CreateNewDeliveriesInFiter", T::Bool, "0", "Email", "CreateNewDeliveriesInFilter", As::Bool, kEMail},
    {"EMail", "TextBeforeReply", T::String, "", "Email", "ET_TextBeforeReply", As::String, kEMail},
    {"EMail", "TextAfterReply", T::String, "", "Email", "ET_TextAfterReply", As::String, kEMail},
    {"EMail", "MoveToSentItems", T::Bool, "0", "Email", "MoveToSentItems", As::Bool, kEMail},
    {"EMail", "SendDroppedIntoDelivery", T::Bool, "0", "Email", "SendDroppedIntoDelivery", As::Bool, kEMail},
    {"EMail", "IncludeAttachmentAsText", T::Bool, "0", "Email", "IncludeAttachmentAsText", As::Bool, kEMail},
    {"EMail", "ShowNewMailIconForIncomingMail", T::Bool, "1", "Email", "ShowTDIconForIncomingMail", As::Bool, kEMail},
    {"EMail", "ShowNewMailIconForOutgoingMail", T::Bool, "1", "Email", "ShowTDIconForOutgoingMail", As::Bool, kEMail},
    {"EMail", "UseReplyTextInDeliveries", T::Int, "1", "Email", "UseReplyTextInDeliveries", As::BoolNotZero, kEMail},
    {"EMail", "WhereToIncludeEmbeddedData", T::Int, "0", "Email", "WhereToIncludeEmbeddedData", As::Int, kEMail},
    {"EMail", "EnableDefaultFooter", T::Int, "1", "Email", "DefaultFooter", As::BoolNotZero, kEMail},
    {"EMail", "SendInVersion", T::Int, "9", "Email", "SendInVersion", As::Int, kEMail},
    {"EMail", "ProcessHTMLAsAttachment", T::Int, "0", "Email", "ProcessHTMLAsAttachment", As::BoolNotZero, kEMail},
    {"EMail", "ShowVirusWarning", T::Int, "1", "Email", "ShowVirusWarning", As::BoolNotZero, kEMail},
    {"EMail", "ExtentionsForVirusWarning", T::String, kVirusExtensions, "Email", "ExtentionsForVirusWarning",
     As::String, kEMail},
    {"EMail", "SortIntoFilterDeliveries", T::Int, "1", "Email", "SortIntoFilterDeliveries", As::BoolNotZero, kEMail},
    {"EMail", "ShowHeaderBeforeDownloading", T::Int, "0", "Email", "ShowHeaderBeforeDownloading", As::BoolNotZero,
     kEMail},
    {"EMail", "ShowHeaderForBigMessages", T::Int, "0", "Email", "ShowHeaderForBigMessages", As::BoolNotZero, kEMail},
    {"EMail", "MessageSizeToShowTitle", T::UInt, "1000", "Email", "MessageSizeToShowTitle", As::Int, kEMail},
    {"EMail", "bAddAttachNameToMessageText", T::Int, "0", "Email", "AddAttachNameToMessageText", As::BoolNotZero,
     kEMail},
    {"EMail", "ShowABForNewMessages", T::Int, "1", "Email", "ShowABForNewMessages", As::BoolNotZero, kEMail},
    {"EMail", "AutoShowReceivingProgress", T::Int, "0", "Email", "AutoShowReceivingProgress", As::BoolNotZero, kEMail},
    {"EMail", "AutoShowSendingProgress", T::Int, "0", "Email", "AutoShowSendingProgress", As::BoolNotZero, kEMail},
    {"EMail", "ShowRedIconOnNewDelivery", T::Int, "1", "Email", "ShowRedIconOnNewDelivery", As::BoolNotZero, kEMail},
    {"EMail", "RedIconTimeoutForNewMail", T::Int, "0", "Email", "RedIconTimeoutForNewMail", As::Int, kEMail},
    {"EMail", "RetryReceiveWhenBroken", T::Int, "0", "Email", "RetryReceiveWhenBroken", As::BoolNotZero, kEMail},
    {"EMail", "RetrySendWhenBroken", T::Int, "0", "Email", "RetrySendWhenBroken", As::BoolNotZero, kEMail},
    {"EMail", "MoveToDeliveryWhenForward", T::Int, "0", "Email", "MoveToDeliveryWhenForward", As::BoolNotZero, kEMail},
    {"EMail", "SaveMailSorting", T::Int, "0", "Email", "SaveMailSorting", As::BoolNotZero, kEMail},
    {"EMail", "SaveSentMailLocation", T::Int, "0", "Email", "LogMailSending", As::BoolNotZero, kEMail},
    {"EMail", "StoreAttachmentsOnDisk", T::Int, "0", "Email", "StoreAttachmentsOnDisk", As::BoolNotZero, kEMail},
    {"EMail", "SendDeliveryConfirmation", T::Int, "1", "Email", "SendDeliveryConfirmation", As::Int, kEMail},
    {"EMail", "SendToFile_LeaveCopy", T::Int, "1", "Email", "SendToFileLeaveCopy", As::BoolNotZero, kEMail},
    {"EMail", "DefaultEMailFormat", T::Int, "0", "Email", "DefaultEMailFormat", As::EMailFormat, kEMail},
    {"EMail", "ShowABWhenForward", T::Int, "1", "Email", "ShowABWhenForward", As::BoolNotZero, kEMail},
    {"EMail", "EditSentNReceived", T::Int, "1", "Email", "EditSentReceived", As::BoolNotZero, kEMail},
    {"EMail", "UseDefAccountForNewMessages", T::Int, "0", "Email", "UseDefAccountForNewMessages", As::BoolNotZero,
     kEMail},
    {"EMail", "ReplyToHtmlAsText", T::Int, "1", "Email", "ReplyToHtmlAsText", As::BoolNotZero, kEMail},
    {"EMail", "InsertDateIntoReply", T::Int, "0", "Email", "InsertDateIntoReply", As::BoolNotZero, kEMail},
    {"EMail", "ReplaceAttachmentWithPathAfterSending", T::Int, "0", "Email", "ReplaceAttachmentWithPathAfterSending",
     As::BoolNotZero, kEMail},
    {"EMail", "DownloadImagesForHTMLEMail", T::Int, "1", "Email", "DownloadImagesForHTMLEMail", As::BoolNotZero,
     kEMail},
    {"EMail", "RemoveAttachmentsFromReply", T::Int, "1", "Email", "RemoveAttachmentsFromReply", As::BoolNotZero,
     kEMail},
    {"EMail", "ShowExternallyReferencedImages", T::Bool, "0", "Email", "ShowExternalImages", As::Bool, kEMail},
    {"EMail", "ListAllMessagesBeforeDownloading", T::Int, "0", "Email", "ListAllMessagesBeforeDownloading",
     As::BoolNotZero, kEMail},

    {"Bars", "ShowContextBar", T::Int, "1", nullptr, nullptr, As::None, 0},
    {"Bars", "DisplayTimeOnStatusBar", T::Int, "0", "ViewGroup", "ViewStatusBarTime", As::BoolNotZero, kView},
    {"Bars", "DisplayDateOnStatusBar", T::Int, "1", "ViewGroup", "ViewStatusBarDate", As::BoolNotZero, kView},
    {"Bars", "DisplayContextPane", T::Int, "1", "ViewGroup", "ShowContextPane", As::BoolNotZero, kView},
    {"Bars", "RulerSnap", T::Int, "1", "EditorGroup", "ShowRuler", As::BoolNotZero, kView},
    {"Recycled Bin settings", "AutoDeleteItems", T::UInt, "0", "AppGroup", "AutoDeleteRecycledDays", As::Int,
     kAutoDelete},
    {"File Topics", "ShowFilePathInSelector", T::Bool, "1", "SelectorGroup", "SelectorShowFilePath", As::Bool,
     kFilePath},
};

constexpr std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];

// A linear search that compares both names exactly, with case. A miss gives kEntryCount, one past
// the last index. GetValue checks for that, while ReadEntry uses the result directly and so relies
// on the names it passes being in the table.
std::size_t IndexOf(const char* section, const char* key)
{
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        if (std::strcmp(kEntries[i].section, section) == 0 && std::strcmp(kEntries[i].key, key) == 0)
            return i;
    }
    return kEntryCount;
}

// The screen's vertical pixels per inch, by which ReadEntry turns font points into heights.
// Without a screen context, or with a reading of 0 or less, 96 is taken, so the font arithmetic
// does not work with a zero.
int ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

// One value slot for each table entry, so that any index below kEntryCount fits.
COldSettings::COldSettings() : m_values(kEntryCount) {}

// The pointer leads into m_values: it lives no longer than this object, and a later read changes
// what it shows. An unknown name gives null. Entries that are not carried over can be asked for
// like the others.
const COldSettings::CValue* COldSettings::GetValue(const char* section, const char* key) const
{
    std::size_t i = IndexOf(section, key);
    return i < kEntryCount ? &m_values[i] : nullptr;
}

// Works out the entry's default and lets the INI object serialize the slot with it. Some defaults
// depend on the file's version, the screen or entries read earlier, so they are computed here and
// not stored in the table. Only the member for the entry's type is filled; Float shares d with
// Double, and Colour shares u with UInt.
void COldSettings::ReadEntry(COldIniFile& ini, std::size_t index)
{
    const Entry& e = kEntries[index];
    CValue& v = m_values[index];
    const std::string key = e.key;
    switch (e.type) {
    case T::Bool:
        ini.Serialize(e.key, v.b, std::strcmp(e.def, "1") == 0);
        break;
    case T::Int: {
        int def = e.def ? std::atoi(e.def) : 0;
        // A file whose high version number lies from 1 to 799 defaults to 4, any other to 1. This
        // is why ReadWriteINI gets the version before it reads the first entry.
        if (key == "CurrentComplexityLevel")
            def = m_nVersionHigh >= 1 && m_nVersionHigh <= 799 ? 4 : 1;
        // The default follows the line marking read just before: 4 when reply lines are marked, 1
        // when they are not. Both lie within the 0 to 4 that ConvertOut accepts.
        if (key == "ReplyStyle")
            def = m_values[IndexOf("EMail", "MarkLinesInReply")].b ? 4 : 1;
        ini.Serialize(e.key, v.i, def);
        // Brought into 10 to 100 whatever the file says: 5 becomes 10, and 250 becomes 100.
        if (key == "ImageCompression")
            v.i = std::clamp(v.i, 10, 100);
        // A measure of 0 is replaced by 1048576, and the length read earlier is divided by 1024 to
        // match. The defaults 5120 and 0 thus become 5 and 1048576, and 5120 times 1024 equals 5
        // times 1048576. Any other measure leaves both values alone.
        if (key == "MaxFileLengthMeasure" && v.i == 0) {
            m_values[IndexOf("Misc", "MaxFileLength")].i /= 1024;
            v.i = 1048576;
        }
        break;
    }
    case T::UInt:
        ini.Serialize(e.key, v.u, static_cast<DWORD>(std::strtoul(e.def, nullptr, 10)));
        break;
    case T::Float: {
        // Read as a float and widened into d, the member that As::Double sets. Widening keeps the
        // float's rounding, so 0.2 arrives as about 0.200000003.
        float f = 0;
        ini.Serialize(e.key, f, static_cast<float>(std::atof(e.def)));
        v.d = f;
        break;
    }
    case T::Double:
        ini.Serialize(e.key, v.d, std::atof(e.def));
        break;
    case T::String: {
        std::string def = e.def ? e.def : "";
        // When options were given, the default is taken from their SettingsDirectory, because the
        // table has no fixed text for this entry.
        if (key == "UpdatesDir" && m_pReadOptions)
            m_pReadOptions->GetText("AppGroup", "SettingsDirectory", def);
        ini.Serialize(e.key, v.s, def.c_str());
        break;
    }
    case T::Font: {
        LOGFONTA def{};
        // A default such as +2 builds on the note font read earlier in this pass and not on
        // Arial:10, so the user's face and style come along.
        if (e.def[0] == '+') {
            // The note font made larger by the points.
            def = m_values[IndexOf("Misc", "DefaultLogFont")].font;
            // Points become pixels at the screen's resolution, multiplied before the whole-number
            // division so that less is lost: at 96 dpi, +2 gives 2 * 96 / 72 = 2 and +16 gives 21.
            // A negative lfHeight names a character height, so subtracting enlarges the font: -13
            // becomes -15 with +2.
            def.lfHeight += -(std::atoi(e.def + 1) * m_nDpi / 72);
        } else {
            // The text before the colon is the face and the number after it the points: Arial:10
            // gives Arial and 10. A font default without a plus sign must contain the colon,
            // because the result of strchr is used unchecked.
            std::string face(e.def, std::strchr(e.def, ':'));
            MakeLogFont(def, face.c_str(), std::atoi(std::strchr(e.def, ':') + 1), m_nDpi);
        }
        ini.Serialize(e.key, v.font, def);
        break;
    }
    case T::Colour: {
        // The system colours are asked for at the time of reading, so the default follows the
        // current colour scheme. Any other default text, such as note, takes the note text colour
        // read earlier in this pass.
        DWORD def = 0;
        if (std::strcmp(e.def, "windowtext") == 0)
            def = GetSysColor(kColorWindowText);
        else if (std::strcmp(e.def, "btntext") == 0)
            def = GetSysColor(kColorButtonText);
        else
            def = m_values[IndexOf("Misc", "DefaultFontColor")].u;
        ini.Serialize(e.key, v.u, def);
        break;
    }
    case T::Char:
        ini.Serialize(e.key, v.c, e.def[0]);
        break;
    }
}

// Goes through the file in table order, in the direction that loading gives. A file that cannot be
// read returns false before any entry's slot is changed. The mail accounts, the bands and the
// folders are handled only when loading; the sync preferences, the formats and the grid header go
// through in both directions.
bool COldSettings::ReadWriteINI(const std::string& path, bool loading, CQBXOptions* pOptions)
{
    m_pReadOptions = pOptions;
    m_nDpi = ScreenDpi();
    COldIniFile ini(!loading, path);
    if (loading) {
        if (!ini.IsRead())
            return false;
        ini.GetVersion(m_nVersionHigh, m_nVersionLow);
    }
    CCheckUpdateThreadData& update = GetConverterParameters().GetCheckUpdateThreadData();
    const char* current = nullptr;
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const Entry& e = kEntries[i];
        // The first entry and each change of section come through here, with sections compared by
        // their text. The order inside counts: what belongs to the finished section is read before
        // SetSection moves on, and the bands are read only once their own section is open.
        if (!current || std::strcmp(current, e.section) != 0) {
            // The mail accounts follow the e-mail section.
            if (current && std::strcmp(current, "EMail") == 0 && loading)
                m_mailAccounts.Read(ini, StoredPasswordKey(pOptions));
            // Between sections: the bands come first in "Bars", the Palm
            // preferences stand between the bars and the recycle bin.
            if (std::strcmp(e.section, "Recycled Bin settings") == 0) {
                // The sync section has no entries in the table, so it is opened here; the
                // SetSection after this block then opens the entry's own section.
                ini.SetSection("SYNC settings");
                m_syncPrefs.SerializeIni(ini);
            }
            ini.SetSection(e.section);
            current = e.section;
            if (std::strcmp(e.section, "Bars") == 0 && loading)
                m_bands = ReduceBands(ini);
        }
        ReadEntry(ini, i);
        // These two values have members of their own and are read while the EMail section is still
        // open. ConvertOut sets them right after the entries of rank kEMail.
        if (std::strcmp(e.key, "SendDeliveryConfirmation") == 0) {
            ini.Serialize("EMailGridHeader", m_strGridHeader, kGridHeaderDefault);
            ini.Serialize("MaxColumnLen", m_nMaxColumnLength, 25);
        }
        // The index fixes the meaning: 0 for new, 1 for incoming, 2 for outgoing messages. The
        // prefixes in ConvertOut are listed in the same order.
        if (std::strcmp(e.key, "DefaultEMailFormat") == 0) {
            m_formats[0].SerializeIni(ini, "NewEMail");
            m_formats[1].SerializeIni(ini, "IncomingEMail");
            m_formats[2].SerializeIni(ini, "OutgoingEMail");
        }
        // These go into the published parameters and not into this object. ConvertOut takes the
        // check on start and the period back from there; it does not set the time of the last
        // check as an option.
        if (std::strcmp(e.key, "HelpFileAutoDownload") == 0) {
            ini.Serialize("LastCheckForUpdate", update.m_tLastCheck, 0);
            ini.Serialize("CheckUpdatesOnStart", update.m_nCheckOnStart, 0);
            ini.Serialize("AutoUpdatePeriod", update.m_nPeriod, 7);
        }
    }
    if (loading)
        m_folders.Read(ini);
    return true;
}

// Reads the toolbar layout under the first name that succeeds and reduces it to the four bands
// known here, packed at the front. Each record is 12 bytes long: three little-endian 32-bit
// numbers, the first of them the band's id. A calendar and a folder band may be added behind them,
// depending on the name that matched.
CBandTable COldSettings::ReduceBands(COldIniFile& ini)
{
    // The default layout is a single toolbar record with 9 as its second number. The records
    // behind it are all zero, which ends the scan below.
    BYTE defaults[kBandRecords * 12] = {};
    PutLe32(defaults, kBandToolbar);
    PutLe32(defaults + 4, 9);
    BYTE bytes[kBandRecords * 12] = {};
    // The names are tried from V90 downwards. A V90 layout is taken as it stands, so a band
    // missing from it stays missing. A V80 layout gets a folder band if it has none, and the older
    // two get both bands where they are missing.
    bool needFolders = true, needCalendar = true;
    if (ini.SerializeBars("RebarV90", bytes, defaults, 7)) {
        needFolders = needCalendar = false;
    } else if (ini.SerializeBars("RebarV80", bytes, defaults, 7)) {
        needCalendar = false;
    } else if (ini.SerializeBars("RebarV70", bytes, defaults, 6)) {
        // Only six records are asked for under this name, so the seventh, at byte 72, is filled
        // from the defaults.
        std::memcpy(bytes + 6 * 12, defaults + 6 * 12, 12);
    } else {
        // The last name to try: its result is not tested, and the scan works on what bytes then
        // holds. The sixth and seventh records, 24 bytes from byte 60, come from the defaults.
        ini.SerializeBars("rebar", bytes, defaults, 5);
        std::memcpy(bytes + 5 * 12, defaults + 5 * 12, 24);
    }
    CBandTable table{};
    int kept = 0;
    for (int i = 0; i < kBandRecords; ++i) {
        const BYTE* r = bytes + i * 12;
        std::uint32_t id = GetLe32(r);
        if (id == 0)
            break;
        // Other bands are left out and the later ones close up, since kept counts only what was
        // stored. A rebar layout of toolbar, another band and colours ends as toolbar, colours,
        // calendar, folders.
        if (id != kBandToolbar && id != kBandColors && id != kBandCalendar && id != kBandFolders)
            continue;
        table[static_cast<std::size_t>(kept++)] = CBandRecord{id, GetLe32(r + 4), GetLe32(r + 8)};
        if (id == kBandFolders)
            needFolders = false;
        if (id == kBandCalendar)
            needCalendar = false;
    }
    // A table already full of kept bands has no room: the band is dropped.
    if (needCalendar && kept < kBandRecords)
        table[static_cast<std::size_t>(kept++)] = CBandRecord{kBandCalendar, 0, 0};
    if (needFolders && kept < kBandRecords)
        table[static_cast<std::size_t>(kept++)] = CBandRecord{kBandFolders, 0, 0};
    for (int i = kept; i < kBandRecords; ++i)
        table[static_cast<std::size_t>(i)] = CBandRecord{};
    return table;
}

// The first id of 0 ends the search; ReduceBands packs the bands it keeps at the front, so no
// folder band is missed behind an empty record.
bool COldSettings::HasFolderBand(const CBandTable& bands)
{
    for (const CBandRecord& r : bands) {
        if (r.id == 0)
            return false;
        if (r.id == kBandFolders)
            return true;
    }
    return false;
}

// Sets the options in a fixed sequence of ranks, with the parts that are no table entry placed
// between them. Without options it fails before anything is set. After that the result is that of
// the folders alone, and options already set stay set when the folders fail.
HRESULT COldSettings::ConvertOut(CQBX& doc)
{
    CQBXOptions* pOptions = doc.GetOptions();
    if (!pOptions) {
        QBX_ASSERT(pOptions);
        return E_FAIL;
    }
    CQBXOptions& o = *pOptions;
    // Sets the option of one entry. The slot member read here has to be the one ReadEntry filled
    // for the entry's type, so a table row must pair them rightly: Float or Double with
    // As::Double, Int with the kinds that use i.
    auto set = [&](std::size_t i) {
        const Entry& e = kEntries[i];
        const CValue& v = m_values[i];
        switch (e.as) {
        case As::None:
            break;
        case As::Bool:
            o.SetBool(e.group, e.current, v.b);
            break;
        case As::Int:
            // The settings keep signed 32-bit numbers: an unsigned one past
            // them becomes the largest they hold, never a negative one.
            o.SetInt(e.group, e.current,
                     e.type == T::UInt ? static_cast<long>(std::min<unsigned long>(v.u, 0x7FFFFFFF)) : v.i);
            break;
        case As::String:
            o.SetString(e.group, e.current, v.s);
            break;
        case As::Double:
            o.SetDouble(e.group, e.current, v.d);
            break;
        case As::Font:
            o.SetFont(e.group, e.current, v.font);
            break;
        case As::Colour:
            o.SetColor(e.group, e.current, v.u);
            break;
        // Any number but 0 counts as on, so 2 gives true here, while BoolBit0 gives false for 2
        // and true for 3.
        case As::BoolNotZero:
            o.SetBool(e.group, e.current, v.i != 0);
            break;
        case As::BoolBit0:
            o.SetBool(e.group, e.current, (v.i & 1) != 0);
            break;
        case As::CharString:
            o.SetString(e.group, e.current, std::string(1, v.c));
            break;
        case As::ReplyStyle:
            // The file can hold any number, so the range is checked before it reaches the options:
            // 7 trips the assertion and is set as 0.
            QBX_ASSERT(v.i >= 0 && v.i <= 4);
            o.SetInt(e.group, e.current, v.i >= 0 && v.i <= 4 ? v.i : 0);
            break;
        case As::EMailFormat:
            QBX_ASSERT(v.i == 0 || v.i == 1);
            o.SetInt(e.group, e.current, v.i == 0 || v.i == 1 ? v.i : 0);
            break;
        case As::False:
            o.SetBool(e.group, e.current, false);
            break;
        }
    };
    // One full pass over the table for each rank, so entries of equal rank are set in table order.
    // Ranks are only compared for equality: the sequence comes from the calls below and not from
    // the size of the numbers, and a new rank needs a call of its own.
    auto setRank = [&](int rank) {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            if (kEntries[i].rank == rank)
                set(i);
        }
    };
    setRank(kMiscFirst);
    setRank(kRecycleBinOption);
    // The update check; the update download carries nothing over.
    const CCheckUpdateThreadData& update = GetConverterParameters().GetCheckUpdateThreadData();
    o.SetBool("Update", "CheckUpdatesOnStart", update.m_nCheckOnStart != 0);
    o.SetInt("Update", "AutoUpdatePeriod", update.m_nPeriod);
    setRank(kMiscSecond);
    setRank(kStamps);
    setRank(kMiscThird);
    // A file that lists no accounts leaves the document's as they are.
    if (!m_mailAccounts.GetAccounts().empty()) {
        CQBXMailAccountCollection* pAccounts = doc.GetMailAccounts();
        QBX_ASSERT(pAccounts && "pCurrentMailAccounts");
        if (pAccounts) {
            // The accounts are converted into a separate collection that then replaces the
            // document's in one assignment, so the accounts there before are not merged with the
            // new ones.
            CQBXMailAccountCollection converted;
            m_mailAccounts.ConvertOut(converted);
            *pAccounts = converted;
        }
    }
    setRank(kEMail);
    o.SetString("Email", "MailGridHeader", m_strGridHeader);
    o.SetInt("Email", "MailGridHeaderMaxColumnLength", m_nMaxColumnLength);
    // Each format as the current format's eight switches under its prefix.
    const char* const kFormatKeys[3] = {"ET_New_Email", "ET_Received_Email", "ET_Sent_Email"};
    // An option's name is the prefix followed by the switch's name. Prefixes and formats are
    // matched by index, so a further format would need a further prefix.
    for (std::size_t f = 0; f < m_formats.size(); ++f) {
        ::CEMailFormat format;
        // The leading :: picks the global class and not one of the same name in old_qb. The values
        // below must stand in the order of kNames, because bit indexes both.
        m_formats[f].ConvertOut(format);
        const std::int32_t values[8] = {format.HaveSubject(), format.HaveFrom(), format.HaveTo(),
                                        format.HaveCc(),      format.HaveBcc(),  format.HaveReplyTo(),
                                        format.HaveTime(),    format.HaveSent()};
        for (int bit = 0; bit < 8; ++bit)
            o.SetInt("Email", (std::string(kFormatKeys[f]) + CEMailFormat::kNames[bit]).c_str(), values[bit]);
    }
    setRank(kView);
    o.SetBool("Sync", "SyncCheckTicklers", m_syncPrefs.m_bSyncCheckTicklers);
    setRank(kUpdatesDir);
    // The pane's option follows the reduced layout, so a folder band that ReduceBands added counts
    // like one from the file.
    o.SetBool("ViewGroup", "ShowFoldersPane", HasFolderBand(m_bands));
    setRank(kAutoDelete);
    setRank(kFilePath);
    setRank(kSnippets);
    // The folders come last, and their list is emptied whatever the result, so a second call would
    // find none left to carry over.
    const HRESULT hr = m_folders.ConvertOut(doc.GetFolderMgr());
    m_folders.RemoveAll();
    return hr;
}

}  // namespace old_qb
