// Association profiles: the normalisation every loaded profile goes through,
// the two built-in profiles over the real UID dictionary, tag entries, and
// the role selection / extended negotiation option sets as the editor's page
// builds and stores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ko/DicomDictionary.h"
#include "Ko/PropertySet.h"
#include "association_profile.h"
#include "negotiation_options.h"

namespace association_profile_test {

using Vu::Dialogs::BuildBuiltInProfile;
using Vu::Dialogs::NormalizeProfileGroups;

// A null property gives back the default-constructed variant, so callers can pass the result of a
// lookup straight in.
Ko::Variant Metadata(const Ko::Property& item, const char* name)
{
    Ko::Variant value;
    Ko::detail::TextArgument key(name);
    if (item.Get())
        item->GetMetadata(key.string, &value);
    return value;
}

int32_t OrderOf(const Ko::Property& item)
{
    // -1 stands for "no order" and cannot be mistaken for the orders 1 to 4 of normalised groups;
    // the dictionary test relies on it to show that the builder sets none.
    int32_t order = -1;
    Metadata(item, Ko::MetadataDisplayOrder).TryGetInt32(order);
    return order;
}

// Keeps the order of the set, so comparing two results checks the sequence of the items as well as
// their names.
std::vector<std::string> Names(const Ko::PropertySet& set)
{
    std::vector<std::string> names;
    for (UINT i = 0; i < set.GetCount(); ++i)
        names.push_back(set.GetAt(i).GetName());
    return names;
}

// A missing group comes back as a null set, which the option tests use to tell that "ExtNeg" was
// not offered.
Ko::PropertySet Group(const Ko::PropertySet& profile, const char* name)
{
    return profile.GetProperty(name).GetValue().GetPropertySet();
}

std::vector<std::string> TransferOf(const Ko::PropertySet& group, const std::string& uid)
{
    std::vector<std::string> list;
    const Ko::PropertySet entry = group.GetProperty(uid.c_str()).GetValue().GetPropertySet();
    // A missing entry and a transfer value that is no vector both give an empty list. An empty
    // result therefore also means "not offered", while a comparison with a filled list fails for a
    // missing entry.
    if (!entry.Get())
        return list;
    const Ko::Variant transfer = entry.GetValue("Transfer");
    if (transfer.GetType() != Ko::VariantTypeVector)
        return list;
    for (UINT i = 0; i < transfer.count; ++i)
        list.push_back(transfer.value.elements[i].GetString());
    return list;
}

Ko::Variant Int32(int32_t number)
{
    Ko::Variant value;
    Ko_InitVariantFromInt32(&value, number);
    return value;
}

Ko::Variant Props(const Ko::PropertySet& set)
{
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, set.Get());
    return value;
}

// The sequence matters twice: a group's index plus 1 is its expected display order, and groups
// that a profile lacks are expected to be appended in this sequence.
const std::vector<std::string> kGroups = {"Verify", "Store", "Query", "Retrieve"};

// Checks what normalising promises: the four groups exist, hold sets, carry their display order,
// and their entries are marked as not to be recursed into. An ASSERT that fails here leaves this
// helper only; the calling test goes on.
void ExpectNormalised(const Ko::PropertySet& profile)
{
    for (size_t i = 0; i < kGroups.size(); ++i) {
        const Ko::Property group = profile.GetProperty(kGroups[i].c_str());
        ASSERT_TRUE(group.Get()) << kGroups[i];
        EXPECT_EQ(group.GetType(), Ko::VariantTypeProps) << kGroups[i];
        // Verify is 1, Store 2, Query 3 and Retrieve 4, wherever the group stands in the set.
        EXPECT_EQ(OrderOf(group), static_cast<int32_t>(i + 1)) << kGroups[i];
        const Ko::PropertySet entries = group.GetValue().GetPropertySet();
        ASSERT_TRUE(entries.Get()) << kGroups[i];
        for (UINT e = 0; e < entries.GetCount(); ++e) {
            // Starts as true, so an entry without the metadata fails the second check as well as
            // the first.
            bool recurse = true;
            EXPECT_TRUE(Metadata(entries.GetAt(e), Vu::Dialogs::MetadataRecurse).TryGetBool(recurse));
            EXPECT_FALSE(recurse) << kGroups[i] << " " << entries.GetAt(e).GetName();
        }
    }
}

TEST(AssociationProfile, NormalisationCases)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*prepare)(const Ko::PropertySet&);
        std::vector<std::string> names;  // items after normalising, in order
    };
    // The second case shows that a "Store" of the wrong type does not keep its place: it was the
    // first item, yet the result has Store after Verify. It is removed, and a new group is added
    // in its turn.
    const Case cases[] = {
        {"empty set", [](const Ko::PropertySet&) {}, kGroups},
        {"a String \"Store\" is replaced",
         [](const Ko::PropertySet& p) { p.SetValue("Store", Ko::Variant("not a group")); },
         {"Verify", "Store", "Query", "Retrieve"}},
        {"other items stay, groups keep their place",
         [](const Ko::PropertySet& p) {
             // Note and Query are there before normalising and stay in front; the three missing
             // groups follow in the order of kGroups, which gives Note, Query, Verify, Store,
             // Retrieve.
             p.SetValue("Note", Ko::Variant("kept"));
             const Ko::Property query = p.AddProperty("Query", Ko::VariantTypeProps);
             const Ko::PropertySet entries;
             entries.AddProperty("1.2.840.10008.5.1.4.1.2.2.1", Ko::VariantTypeProps);
             query.SetValue(Props(entries));
         },
         {"Note", "Query", "Verify", "Store", "Retrieve"}},
        {"a group without value gets a set",
         [](const Ko::PropertySet& p) { p.AddProperty("Retrieve", Ko::VariantTypeProps); },
         {"Retrieve", "Verify", "Store", "Query"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, so that no case sees the items of the one before.
        const Ko::PropertySet profile;
        c.prepare(profile);
        NormalizeProfileGroups(profile);
        EXPECT_EQ(Names(profile), c.names);
        ExpectNormalised(profile);
        // A second pass finds nothing to change.
        const Ko::PropertySet before = profile.Clone();
        NormalizeProfileGroups(profile);
        EXPECT_EQ(Names(profile), c.names);
        ExpectNormalised(profile);
        // The clone was taken before the second pass, so equal counts show that the pass neither
        // emptied Store nor added to it.
        EXPECT_EQ(profile.GetValue("Store").GetPropertySet().GetCount(),
                  before.GetValue("Store").GetPropertySet().GetCount());
    }
    // The table compares names only. These two profiles check the contents: the value of a foreign
    // item stays, and an entry inside an existing group survives, so the group's set is not
    // swapped for an empty one.
    const Ko::PropertySet kept;
    kept.SetValue("Note", Ko::Variant("kept"));
    NormalizeProfileGroups(kept);
    EXPECT_EQ(kept.GetValue("Note").GetString(), "kept");
    const Ko::PropertySet withEntry;
    const Ko::PropertySet entries;
    entries.AddProperty("1.2.840.10008.5.1.4.1.2.2.1", Ko::VariantTypeProps);
    withEntry.AddProperty("Query", Ko::VariantTypeProps).SetValue(Props(entries));
    NormalizeProfileGroups(withEntry);
    EXPECT_EQ(Names(Group(withEntry, "Query")), std::vector<std::string>{"1.2.840.10008.5.1.4.1.2.2.1"});
}

TEST(AssociationProfile, UnknownKeysGiveEmptySets)
{
    const Ko::Handle<Ko::Dicom::IEnumUid> classes = Vu::Dialogs::OpenProfileStorageClasses();
    ASSERT_TRUE(classes.Get());
    // Keys are matched exactly. "default" and "vorir" are the known ones, so other case, a
    // trailing space or an empty key must not find a profile.
    for (const char* key : {"Default", "", "VORir", "vorir "}) {
        const Ko::PropertySet profile = BuildBuiltInProfile(key, classes.Get());
        ASSERT_TRUE(profile.Get());
        EXPECT_EQ(profile.GetCount(), 0u) << key;
        // Normalising turns the empty set into the four groups, so an unknown key still ends in a
        // profile of the usual shape.
        NormalizeProfileGroups(profile);
        EXPECT_EQ(Names(profile), kGroups) << key;
    }
    // A null key counts as unknown too and still gives a set, not a null one.
    EXPECT_EQ(BuildBuiltInProfile(nullptr, classes.Get()).GetCount(), 0u);
}

TEST(AssociationProfile, BuiltInProfilesFromTheDictionary)
{
    const Ko::Handle<Ko::Dicom::IEnumUid> classes = Vu::Dialogs::OpenProfileStorageClasses();
    ASSERT_TRUE(classes.Get());
    // Both profiles are built from the same enumerator. The equal Store lists checked below thus
    // also show that a second build starts again from the first class.
    const Ko::PropertySet def = BuildBuiltInProfile("default", classes.Get());
    const Ko::PropertySet vorir = BuildBuiltInProfile("vorir", classes.Get());
    EXPECT_EQ(Names(def), kGroups);
    EXPECT_EQ(Names(vorir), kGroups);

    // Implicit and explicit VR little endian, in this order; the comparisons below are sensitive
    // to it.
    const std::vector<std::string> uncompressed = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
    // Verify and Query have the same classes and transfer syntaxes in both profiles; the profiles
    // differ in Retrieve, in the image transfer syntaxes and in the tags added to the query.
    for (const Ko::PropertySet* profile : {&def, &vorir}) {
        EXPECT_EQ(Names(Group(*profile, "Verify")), std::vector<std::string>{"1.2.840.10008.1.1"});
        EXPECT_EQ(TransferOf(Group(*profile, "Verify"), "1.2.840.10008.1.1"), uncompressed);
        EXPECT_EQ(Names(Group(*profile, "Query")), std::vector<std::string>{"1.2.840.10008.5.1.4.1.2.2.1"});
        EXPECT_EQ(TransferOf(Group(*profile, "Query"), "1.2.840.10008.5.1.4.1.2.2.1"), uncompressed);
    }

    const std::vector<std::string> store = Names(Group(def, "Store"));
    // A lower bound instead of an exact number, so the test does not depend on how many storage
    // classes the dictionary holds. It also keeps the loop over them from passing on an empty
    // list.
    ASSERT_GT(store.size(), 50u);
    EXPECT_EQ(Names(Group(vorir, "Store")), store);
    // Retrieve starts with the retrieve models, C-GET before C-MOVE, and continues with the whole
    // Store list in the same order. The vorir profile offers C-GET alone.
    std::vector<std::string> retrieveDefault = {"1.2.840.10008.5.1.4.1.2.2.3", "1.2.840.10008.5.1.4.1.2.2.2"};
    retrieveDefault.insert(retrieveDefault.end(), store.begin(), store.end());
    std::vector<std::string> retrieveVorir = {"1.2.840.10008.5.1.4.1.2.2.3"};
    retrieveVorir.insert(retrieveVorir.end(), store.begin(), store.end());
    EXPECT_EQ(Names(Group(def, "Retrieve")), retrieveDefault);
    EXPECT_EQ(Names(Group(vorir, "Retrieve")), retrieveVorir);

    // Every storage class is current, and the image classes differ only in JPEG lossless.
    const std::string jpegLossless = "1.2.840.10008.1.2.4.70";
    // Counted to prove that the image branch of the loop really ran; without it a dictionary that
    // reports no image kinds would pass unnoticed.
    size_t images = 0;
    for (const std::string& uid : store) {
        Ko::detail::TextArgument text(uid.c_str());
        Ko::Dicom::UidInfo info{};
        ASSERT_EQ(Ko_LookupDicomUid(text.string, &info), S_OK) << uid;
        // Checked in two ways, by the flag and by the name, so that a class which only one of them
        // marks as retired is still found.
        EXPECT_EQ(info.flags & Ko::Dicom::UidFlagRetired, 0u) << uid;
        EXPECT_EQ(std::string(info.name).find("Retired"), std::string::npos) << uid;
        for (const char* group : {"Store", "Retrieve"}) {
            const auto d = TransferOf(Group(def, group), uid);
            const auto v = TransferOf(Group(vorir, group), uid);
            // For the image kind the default profile lists four transfer syntaxes and vorir three,
            // the same without jpegLossless. Other kinds get explicit VR little endian alone, in
            // both profiles and both groups.
            if (info.kind == 0x10102) {
                EXPECT_EQ(d, (std::vector<std::string>{"1.2.840.10008.1.2.4.90", jpegLossless,
                                                        "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.1"}))
                    << uid;
                EXPECT_EQ(v, (std::vector<std::string>{"1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.50",
                                                        "1.2.840.10008.1.2.1"}))
                    << uid;
            } else {
                EXPECT_EQ(d, std::vector<std::string>{"1.2.840.10008.1.2.1"}) << uid;
                EXPECT_EQ(v, std::vector<std::string>{"1.2.840.10008.1.2.1"}) << uid;
            }
        }
        images += info.kind == 0x10102;
    }
    EXPECT_GT(images, 20u);
    const std::string pdf = "1.2.840.10008.5.1.4.1.1.104.1";
    // A fixed class for the branch of the other kinds: were it missing from Store, TransferOf
    // would give an empty list and the comparison would fail.
    EXPECT_EQ(TransferOf(Group(def, "Store"), pdf), std::vector<std::string>{"1.2.840.10008.1.2.1"});
    EXPECT_EQ(TransferOf(Group(vorir, "Store"), pdf), std::vector<std::string>{"1.2.840.10008.1.2.1"});
    // CT image storage is offered, its retired predecessor of US is not.
    EXPECT_EQ(TransferOf(Group(def, "Store"), "1.2.840.10008.5.1.4.1.1.2").size(), 4u);
    EXPECT_TRUE(TransferOf(Group(def, "Store"), "1.2.840.10008.5.1.4.1.1.6").empty());

    // The vorir query asks for the referenced image sequence as a bare number.
    const Ko::PropertySet query = Group(vorir, "Query").GetValue("1.2.840.10008.5.1.4.1.2.2.1").GetPropertySet();
    const Ko::Variant addTags = query.GetValue("AddTags");
    ASSERT_EQ(addTags.GetType(), Ko::VariantTypeVector);
    // Stops the test before the element access below when the vector is empty.
    ASSERT_EQ(addTags.count, 1u);
    EXPECT_EQ(addTags.value.elements[0].GetType(), Ko::VariantTypeUInt32);
    // Group 0008 stands in the upper 16 bits and element 114A in the lower. The type is checked as
    // well, because the tag has to be a number and not its text.
    EXPECT_EQ(addTags.value.elements[0].value.uint32, 0x0008114Au);
    EXPECT_EQ(Group(def, "Query").GetValue("1.2.840.10008.5.1.4.1.2.2.1").GetPropertySet().GetValue("AddTags").GetType(),
              Ko::VariantTypeEmpty);

    // The builder's result is unnormalised; normalising keeps every entry.
    EXPECT_EQ(OrderOf(def.GetProperty("Store")), -1);
    // Works on the set itself, so def has its display orders from here on while vorir stays as
    // built.
    NormalizeProfileGroups(def);
    ExpectNormalised(def);
    EXPECT_EQ(Names(Group(def, "Store")), store);
}

TEST(AssociationProfile, BuilderWithoutClasses)
{
    // Without an enumerator the four groups still come. Store is empty, and Retrieve keeps just
    // the two models that otherwise stand before the storage classes.
    const Ko::PropertySet profile = BuildBuiltInProfile("default", nullptr);
    EXPECT_EQ(Names(profile), kGroups);
    EXPECT_EQ(Group(profile, "Store").GetCount(), 0u);
    EXPECT_EQ(Names(Group(profile, "Retrieve")),
              (std::vector<std::string>{"1.2.840.10008.5.1.4.1.2.2.3", "1.2.840.10008.5.1.4.1.2.2.2"}));
}

TEST(AssociationProfile, TagEntries)
{
    struct Case {
        uint32_t tag;
        const char* name;
        const char* shown;
    };
    // A tag the dictionary knows is named by its keyword and shown by its full name. One it does
    // not know has an empty name and is shown by its number: 0x00091001 becomes (0009,1001).
    const Case cases[] = {
        {0x00100010, "PatientName", "Patient's Name"},
        {0x0008114A, "ReferencedInstanceSequence", "Referenced Instance Sequence"},
        {0x00091001, "", "(0009,1001)"},
    };
    // The set is shared by the three cases, so the entry with the empty name is still in it when
    // the last tag is tried.
    const Ko::PropertySet tags;
    for (const Case& c : cases) {
        const Ko::Property entry = Vu::Dialogs::AddTagEntry(tags, c.tag);
        ASSERT_TRUE(entry.Get()) << c.shown;
        EXPECT_EQ(entry.GetName(), c.name);
        // The entry itself has no value; the tag number is kept in its metadata, which is the only
        // way back to the tag when the name is empty.
        EXPECT_EQ(entry.GetType(), Ko::VariantTypeEmpty);
        EXPECT_FALSE(entry.HasValue());
        EXPECT_EQ(Metadata(entry, Ko::MetadataDisplayName).GetString(), c.shown);
        uint32_t number = 0;
        EXPECT_TRUE(Metadata(entry, Vu::Dialogs::MetadataTag).TryGetUInt32(number));
        EXPECT_EQ(number, c.tag);
    }
    // A second tag without keyword finds the empty name taken.
    EXPECT_FALSE(Vu::Dialogs::AddTagEntry(tags, 0x00111003).Get());
    // Three entries from the table: the refused tag leaves nothing behind.
    EXPECT_EQ(tags.GetCount(), 3u);
}

// ---- role selection and extended negotiation ----

struct OptionShape {
    const char* uid;
    // The expected top-level groups. Where "ExtNeg" is not among them, the list of shown names is
    // empty.
    std::vector<std::string> groups;
    std::vector<std::string> shown;  // the "ExtNeg" options' display names
};

TEST(NegotiationOptions, GroupsFollowTheKind)
{
    const OptionShape shapes[] = {
        {"1.2.840.10008.5.1.4.1.1.1", {"RoleSelect", "ExtNeg"},
         {"Support Level", "Signature Level", "Element Coercion"}},
        {"1.2.840.10008.5.1.4.1.2.2.1", {"RoleSelect", "ExtNeg"},
         {"Relational Queries", "Date-Time Matching", "Fuzzy Name Matching", "Time Zone Adjustment",
          "Multi-frame Conversion"}},
        {"1.2.840.10008.5.1.4.1.2.2.2", {"RoleSelect", "ExtNeg"}, {"Relational Queries", "Multi-frame Conversion"}},
        {"1.2.840.10008.5.1.4.1.2.2.3", {"RoleSelect", "ExtNeg"}, {"Relational Queries", "Multi-frame Conversion"}},
        {"1.2.840.10008.1.1", {"RoleSelect"}, {}},
        {"1.2.3.4.5", {"RoleSelect"}, {}},
    };
    // The kind is what decides the shape of the option set. A UID that is not in the dictionary
    // has kind 0 and still gets role selection, as the last row of the table expects.
    EXPECT_EQ(Vu::Dialogs::AbstractSyntaxKind("1.2.840.10008.5.1.4.1.1.1"), 0x10102u);
    EXPECT_EQ(Vu::Dialogs::AbstractSyntaxKind("1.2.840.10008.5.1.4.1.2.2.1"), 0x1202u);
    EXPECT_EQ(Vu::Dialogs::AbstractSyntaxKind("1.2.840.10008.5.1.4.1.2.2.2"), 0x4202u);
    EXPECT_EQ(Vu::Dialogs::AbstractSyntaxKind("1.2.840.10008.1.1"), 0x202u);
    EXPECT_EQ(Vu::Dialogs::AbstractSyntaxKind("1.2.3.4.5"), 0u);
    for (const OptionShape& s : shapes) {
        SCOPED_TRACE(s.uid);
        // Built from an empty entry, so the values read below are the defaults.
        const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(Ko::PropertySet(), Vu::Dialogs::AbstractSyntaxKind(s.uid));
        EXPECT_EQ(Names(options), s.groups);
        EXPECT_EQ(Metadata(options.GetProperty("RoleSelect"), Ko::MetadataDisplayName).GetString(), "Role Selection");
        const Ko::PropertySet roles = Group(options, "RoleSelect");
        EXPECT_EQ(Names(roles), (std::vector<std::string>{"Scu", "Scp"}));
        // Both start as the opposite of the expected default (Scu on, Scp off), so a read that
        // writes nothing cannot pass.
        bool scu = false, scp = true;
        EXPECT_TRUE(roles.GetValue("Scu").TryGetBool(scu));
        EXPECT_TRUE(roles.GetValue("Scp").TryGetBool(scp));
        EXPECT_TRUE(scu);
        EXPECT_FALSE(scp);
        std::vector<std::string> shown;
        const Ko::PropertySet ext = Group(options, "ExtNeg");
        // Without the group the set is null and the list stays empty, which is what the rows with
        // role selection alone expect.
        if (ext.Get()) {
            EXPECT_EQ(Metadata(options.GetProperty("ExtNeg"), Ko::MetadataDisplayName).GetString(),
                      "Extended Negotiation");
            for (UINT i = 0; i < ext.GetCount(); ++i)
                shown.push_back(Metadata(ext.GetAt(i), Ko::MetadataDisplayName).GetString());
        }
        EXPECT_EQ(shown, s.shown);
    }
    // The storage choices are exact, case included.
    const Ko::PropertySet storage = Group(Vu::Dialogs::BuildOptionSet(Ko::PropertySet(), 0x10102), "ExtNeg");
    const Ko::Variant support = Metadata(storage.GetProperty("Support"), Ko::MetadataOption);
    // Stops the test before element 3 is read from a shorter vector.
    ASSERT_EQ(support.count, 4u);
    EXPECT_EQ(support.value.elements[3].GetString(), "SCU only");
    const Ko::Variant coerce = Metadata(storage.GetProperty("Coerce"), Ko::MetadataOption);
    ASSERT_EQ(coerce.count, 3u);
    // Written with a capital O, unlike the "SCU only" of the support level; the two texts are
    // compared separately so that neither is adjusted to the other.
    EXPECT_EQ(coerce.value.elements[2].GetString(), "SCU Only");
}

TEST(NegotiationOptions, FilledFromTheEntryAndStoredBack)
{
    const Ko::PropertySet entry;
    entry.SetValue("Transfer", Ko::Variant{Ko::Variant("1.2.840.10008.1.2.1")});
    const Ko::PropertySet ext;
    // The entry sets one of the three storage options. The other two show how options without a
    // stored value are treated.
    ext.SetValue("Signature", Int32(2));
    entry.AddProperty("ExtNeg", Ko::VariantTypeProps).SetValue(Props(ext));

    const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, 0x10102);
    int32_t signature = -1, support = -1;
    EXPECT_TRUE(Group(options, "ExtNeg").GetValue("Signature").TryGetInt32(signature));
    EXPECT_EQ(signature, 2);
    // A default is not a value: Support was not in the entry, so the option set does not report it
    // as set.
    EXPECT_FALSE(Group(options, "ExtNeg").GetProperty("Support").HasValue());

    // Changing "Support Level" and leaving the page stores the whole group,
    // the untouched options with their defaults.
    Group(options, "ExtNeg").GetProperty("Support").SetValue(Int32(1));
    // The last argument is the state of the group's check box: true stores a copy of the group in
    // the entry, false removes it.
    Vu::Dialogs::StoreOptionGroup(entry, options.GetProperty("ExtNeg"), true);
    // Checking "Role Selection" untouched stores its defaults.
    Vu::Dialogs::StoreOptionGroup(entry, options.GetProperty("RoleSelect"), true);
    // New groups are added behind what the entry already had, and storing ExtNeg again does not
    // move it.
    EXPECT_EQ(Names(entry), (std::vector<std::string>{"Transfer", "ExtNeg", "RoleSelect"}));
    const Ko::PropertySet stored = entry.GetValue("ExtNeg").GetPropertySet();
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"Support", "Signature", "Coerce"}));
    int32_t coerce = -1;
    EXPECT_TRUE(stored.GetValue("Support").TryGetInt32(support));
    EXPECT_TRUE(stored.GetValue("Signature").TryGetInt32(signature));
    EXPECT_TRUE(stored.GetValue("Coerce").TryGetInt32(coerce));
    // One value from each source: Support 1 was set on the page, Signature 2 came from the entry,
    // and Coerce 2 is a default that nobody touched.
    EXPECT_EQ(support, 1);
    EXPECT_EQ(signature, 2);
    EXPECT_EQ(coerce, 2);
    // Storing turns the default into a real value, unlike in the option set, where an untouched
    // option has none.
    EXPECT_TRUE(stored.GetProperty("Coerce").HasValue());
    const Ko::PropertySet roles = entry.GetValue("RoleSelect").GetPropertySet();
    // Again the opposite of the expected values, so that a failed read shows.
    bool scu = false, scp = true;
    EXPECT_TRUE(roles.GetProperty("Scu").HasValue());
    EXPECT_TRUE(roles.GetValue("Scu").TryGetBool(scu));
    EXPECT_TRUE(roles.GetValue("Scp").TryGetBool(scp));
    EXPECT_TRUE(scu);
    EXPECT_FALSE(scp);
    // The stored group is a copy: later edits of the option set do not reach it.
    Group(options, "ExtNeg").GetProperty("Support").SetValue(Int32(0));
    // The option set now has 0; reading 1 here proves that the entry kept its own copy.
    EXPECT_TRUE(entry.GetValue("ExtNeg").GetPropertySet().GetValue("Support").TryGetInt32(support));
    EXPECT_EQ(support, 1);

    // Unchecking removes the group and nothing else.
    Vu::Dialogs::StoreOptionGroup(entry, options.GetProperty("ExtNeg"), false);
    // Transfer was never part of an option group and RoleSelect was not the group passed, so both
    // stay.
    EXPECT_EQ(Names(entry), (std::vector<std::string>{"Transfer", "RoleSelect"}));
}

TEST(NegotiationOptions, QueryOptionsHaveNoDefaults)
{
    const Ko::PropertySet entry;
    // The entry is empty, so FuzzyName, set below, is the single option with a value.
    const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, 0x1202);
    Ko::Variant on;
    Ko_InitVariantFromBool(&on, TRUE);
    Group(options, "ExtNeg").GetProperty("FuzzyName").SetValue(on);
    Vu::Dialogs::StoreOptionGroup(entry, options.GetProperty("ExtNeg"), true);
    const Ko::PropertySet stored = entry.GetValue("ExtNeg").GetPropertySet();
    // The whole group is stored, in its order, although four of the five options have no value.
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"Relational", "DtMatch", "FuzzyName", "TzAdj", "MFConv"}));
    // There is no default to fill in here, unlike for the storage options, so storing leaves these
    // four without a value.
    for (const char* name : {"Relational", "DtMatch", "TzAdj", "MFConv"})
        EXPECT_FALSE(stored.GetProperty(name).HasValue()) << name;
    bool fuzzy = false;
    EXPECT_TRUE(stored.GetValue("FuzzyName").TryGetBool(fuzzy));
    EXPECT_TRUE(fuzzy);
    // Loading again fills only what has a value.
    const Ko::PropertySet again = Group(Vu::Dialogs::BuildOptionSet(entry, 0x1202), "ExtNeg");
    EXPECT_TRUE(again.GetProperty("FuzzyName").HasValue());
    EXPECT_FALSE(again.GetProperty("Relational").HasValue());
}

}  // namespace association_profile_test
