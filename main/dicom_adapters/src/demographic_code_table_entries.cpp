// The entry texts of the demographic code tables. Positions are stored in
// records and database files: entries are only ever appended, never moved.
#include "dicom_adapters/demographic_code_table.h"

#include <iterator>

namespace {

// The position of a text in the array is its code: ToText(3) on this table gives the translation
// of "In Recovery", and FromText("in recovery") gives 3 back because the comparison ignores case.
// The array takes its length from the initializer, so an edit here changes the range of accepted
// codes as well as the texts. A new text belongs after "Quit", at position 6.
const char* const kAlcoholEntries[] = {
    "Unspecified", "Other", "Active", "In Recovery", "Never", "Quit",
};
// Two neighbouring string literals with no comma between them are joined by the compiler into one.
// If the comma after "Other" were lost, the array would still compile with 5 elements, and
// "Active" would slide from 2 to 1. The assertion turns such a slip, or an accidental insertion,
// into a build error. It cannot notice two swapped texts, and a deliberate append must raise the
// number in the same edit.
static_assert(std::size(kAlcoholEntries) == 6);

// The choices resemble the alcohol ones but the numbers differ: "Never" is 3 here and 4 there,
// "Quit" is 4 here and 5 there. A stored code has a meaning only together with the table it was
// written from, so it must be read back through Smokes() and not through Alcohol(). "Quit" and
// "Quitting" are told apart because FromText compares whole texts and not prefixes.
const char* const kSmokesEntries[] = {
    "Unspecified", "Other", "Active", "Never", "Quit", "Quitting",
};
// Position 5, "Quitting", is the last valid code; ToText(6) already lies outside the range and
// gives the translated "Unknown".
static_assert(std::size(kSmokesEntries) == 6);

// After the two general entries the list runs in groups of three, positive, negative and unknown,
// for A, AB, B and O, starting at 2, 5, 8 and 11. "O-" is therefore 2 + 3 * 3 + 1 = 12. The
// entries such as "A Unknown" are real codes with their own positions, 4, 7, 10 and 13, unlike the
// bare "Unknown" that ToText gives for a code out of range.
const char* const kBloodTypeEntries[] = {
    "Unspecified", "Other", "A+", "A-", "A Unknown", "AB+", "AB-", "AB Unknown", "B+", "B-", "B Unknown", "O+", "O-",
    "O Unknown",
};
// Fourteen is made of 2 general entries plus 4 groups of 3 variants, which gives a quick way to
// check the number by hand.
static_assert(std::size(kBloodTypeEntries) == 14);

// The numeric texts are labels and not codes: a label n from 1 to 16 sits at n + 2, so "1" is
// stored as 3 and "16" as 18. Passing the label's number to ToText gives a different entry, since
// ToText(1) is "Other". FromText("1") finds position 3 and cannot be confused with "10", as whole
// texts are compared. The degrees follow at 19 to 23.
const char* const kEducationEntries[] = {
    "Unspecified", "Other", "Preschool", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
    "15", "16", "High School Degree", "Associates Degree", "Bachelors Degree", "Masters Degree", "Doctorate Degree",
};
// A lost comma between "1" and "2" would yield the plausible label "12" and shift the later codes
// down by one. Such an error is hard to see in the list, but the count would then be 23 and the
// build would stop.
static_assert(std::size(kEducationEntries) == 24);

// The digit at the start of a label is one lower than the stored code: "1 - Poor" is 2 and "5 -
// Excellent" is 6. FromText needs the whole label, so "3 - good" gives 4, while "3" or "Good"
// alone matches no English entry. The spaces around the hyphen count as well.
const char* const kEmotionalStateEntries[] = {
    "Unspecified", "Other", "1 - Poor", "2 - Fair", "3 - Good", "4 - Very Good", "5 - Excellent",
};
static_assert(std::size(kEmotionalStateEntries) == 7);

// These seven texts equal those of kEmotionalStateEntries, position for position. Because the
// arrays are separate, appending to one scale does not widen the range of codes that the other
// accepts, and a changed wording in one leaves the other as it was. An edit meant for both scales
// has to be made in both places.
const char* const kHealthScaleEntries[] = {
    "Unspecified", "Other", "1 - Poor", "2 - Fair", "3 - Good", "4 - Very Good", "5 - Excellent",
};
static_assert(std::size(kHealthScaleEntries) == 7);

// The pain number n from 0 to 10 is stored as n + 2: "0 - No Pain" is 2 and "10 - Worst Possible"
// is 12. That keeps the absence of pain distinct from "Unspecified" at 0. Some wordings recur, as
// in the labels for 4, 5 and 6, which all say "Moderate Pain", so the leading number is what makes
// each label unique for FromText. Without it, all three would resolve to the first of them,
// position 6.
const char* const kPainScaleEntries[] = {
    "Unspecified", "Other", "0 - No Pain", "1 - Slight Pain", "2 - Mild Pain", "3 - Mild Pain", "4 - Moderate Pain",
    "5 - Moderate Pain", "6 - Moderate Pain", "7 - Severe Pain", "8 - Very Severe Pain", "9 - Extreme Pain",
    "10 - Worst Possible",
};
// Two general entries plus the eleven steps from 0 to 10 make 13.
static_assert(std::size(kPainScaleEntries) == 13);

// Full-time and part-time variants are separate codes: employees at 5 and 6, students at 10 and
// 11. An index can hold just one of them, whereas a mask can hold several; bits 5 and 11 together
// give 32 + 2048 = 2080. The hyphen belongs to the text that FromText compares, so "Student Full
// Time" does not match the English entry at 10.
const char* const kEmploymentStatusEntries[] = {
    "Unspecified", "Other", "Active Duty Military", "Child", "Disabled", "Employed Full-Time", "Employed Part-Time",
    "Homemaker", "Retired", "Self-Employed", "Student Full-Time", "Student Part-Time", "Unemployed",
};
static_assert(std::size(kEmploymentStatusEntries) == 13);

// Colour names recur in kHairColorEntries and kSkinToneEntries at other positions: "Brown" is 5
// here, 7 among the hair colours and 4 among the skin tones. Comparing raw codes from two colour
// tables therefore says nothing about the colours. The texts from EnglishText can be compared
// instead, as they do not depend on the display language.
const char* const kEyeColorEntries[] = {
    "Unspecified", "Other", "Amber", "Black", "Blue", "Brown", "Gray", "Green", "Hazel", "Red", "Violet", "Yellow",
};
static_assert(std::size(kEyeColorEntries) == 12);

// "None" at 2 is an answer in its own right and differs from "Unspecified" at 0. The mask methods
// do not treat it as exclusive: bits 2 and 12 give 4 + 4096 = 4100, and MaskToText then lists both
// "None" and "Nose". Keeping "None" apart from the other choices is up to the caller.
const char* const kFacialSurgeriesEntries[] = {
    "Unspecified", "Other", "None", "Botox", "Brow Lift", "Cheek Lift", "Chin", "Ears", "Eye Lids", "Face Lift",
    "Hair Replacement", "Lips", "Nose", "Orthodontics", "Orthognathic Surgery (Jaws)", "Reconstruction Due To Trauma",
};
// The last position, 15, is well below 64, so a mask can hold each entry of this table.
static_assert(std::size(kFacialSurgeriesEntries) == 16);

// A new colour goes after "Yellow", at position 16, even where the alphabet would place it
// earlier. Inserting "Copper" between "Chestnut" and "Gray", for example, would turn each stored 9
// from "Gray" into "Copper" and push the rest up by one. "Bald" at 3 shares the list with the
// colours, so it is stored like one.
const char* const kHairColorEntries[] = {
    "Unspecified", "Other", "Auburn", "Bald", "Black", "Blond", "Blue", "Brown", "Chestnut", "Gray", "Green",
    "MulticoloredPurple", "Red", "Sandy", "White", "Yellow",
};
static_assert(std::size(kHairColorEntries) == 16);

// The positions run from 0 to 5, so a mask over this table uses the bits worth 1 to 32 and a full
// mask is 63. MaskToText stops at the table length: a stray bit such as 64 adds no text and no
// "Unknown". If only stray bits are set, the mask counts as empty and may read "Unspecified".
const char* const kHairTextureEntries[] = {
    "Unspecified", "Other", "Curly", "Kinky", "Straight", "Wavy",
};
static_assert(std::size(kHairTextureEntries) == 6);

// The choices "Ambidextrous", "Left" and "Right" take 2, 3 and 4. EnglishText(3) returns "Left"
// whatever the display language, whereas ToText(3) returns the translation, so program logic that
// tests the hand has to use the English text or the code, and leave the translated text to the
// screen.
const char* const kHandednessEntries[] = {
    "Unspecified", "Other", "Ambidextrous", "Left", "Right",
};
static_assert(std::size(kHandednessEntries) == 5);

// FromText tries the English and the translated text of one entry before it moves on to the next.
// If a language used the same word for "Married" at 3 and "Partnered" at 4, that word would
// resolve to 3, and 4 could be reached only by its English text. Translators therefore need a
// different word for each entry of a table.
const char* const kMaritalStatusEntries[] = {
    "Unspecified", "Other", "Divorced", "Married", "Partnered", "Separated", "Single", "Widowed",
};
static_assert(std::size(kMaritalStatusEntries) == 8);

// Shades and colour names share one alphabetical run from 2 to 10, so a larger code does not mean
// a darker or lighter tone: "Dark" is 5, "Fair" 6 and "Light" 7. The positions serve as
// identifiers and must not be compared by size.
const char* const kSkinToneEntries[] = {
    "Unspecified", "Other", "Albino", "Black", "Brown", "Dark", "Fair", "Light", "Medium", "Olive", "Yellow",
};
static_assert(std::size(kSkinToneEntries) == 11);

// With 252 entries this table is longer than a mask is wide. "Chronic Allergies" at 63 is the last
// ailment with a mask bit; "Chronic Obstructive Pulmonary Disease" at 64 and those after it can be
// handled only through an index. "Halitosis" stands at 22, between "Back Pain" and "Baldness", so
// sorting the list would change codes. A general text and its special cases are separate entries:
// "Cancer" is 35 and "Cancer, Bladder" 36, and FromText does not fall back from one to the other.
const char* const kAilmentEntries[] = {
    "Unspecified", "Other", "None", "Acid Reflux Disease", "Acne", "Alcohol Abuse", "Allergies", "Altitude Sickness",
    "Alzheimer's Disease", "Andropause", "Anemia", "Anorexia", "Anorexia Nervosa", "Antisocial Personality Disorder",
    "Anxiety Disorder", "Arthritis", "Aspergers Syndrome", "Asthma", "Attention Deficit Disorder (Adhd/Add)",
    "Autism", "Avoidant Personality Disorder", "Back Pain", "Halitosis", "Baldness", "Bedwetting", "Binge Eating",
    "Bipolar Disorder", "Body Dysmorphic Disorder", "Borderline Personality Disorder", "Brain Injury", "Brain Tumors",
    "Bronchitis", "Bulimia", "Burns", "Bursitis", "Cancer", "Cancer, Bladder", "Cancer, Bone", "Cancer, Brain",
    "Cancer, Breast", "Cancer, Cervical", "Cancer, Colon", "Cancer, Endometrial", "Cancer, Kidney Cancer",
    "Cancer, Leukemia", "Cancer, Liver", "Cancer, Lung", "Cancer, Melanoma", "Cancer, Non-Hodgkin Lymphoma",
    "Cancer, Other", "Cancer, Ovarian", "Cancer, Pancreatic", "Cancer, Prostate", "Cancer, Rectal", "Cancer, Skin",
    "Cancer, Stomach", "Cancer, Testicular", "Cancer, Thyroid", "Candidiasis", "Canker Sores",
    "Carpal Tunnel Syndrome", "Celiac Disease", "Cholesterol", "Chronic Allergies",
    "Chronic Obstructive Pulmonary Disease", "Cold Sores", "Colon Polyps", "Congestive Heart Failure",
    "Conjunctivitis", "Cradle Cap", "Crohn's Disease", "Dandruff", "Deep Vein Thrombosis", "Dehydration",
    "Dependent Personality Disorder", "Depression", "Depression/Anxiety", "Diabetes", "Diabetes Type I",
    "Diabetes Type Ii", "Diaper Rash", "Diarrhea", "Disabilities", "Diverticulitis", "Down Syndrome", "Drug Abuse",
    "Dysfunctional Uterine Bleeding", "Dyslexia", "Ear Infections", "Ear Problems", "Eating Disorders", "Eczema",
    "Emphysema", "Endometriosis", "Enlarged Prostate", "Epilepsy/Seizures", "Erectile Dysfunction", "Eye Problems",
    "Fatty Liver Disease", "Fibromyalgia", "Flu", "Fracture", "Freckles", "Gallbladder Disease", "Gallstones",
    "Generalized Anxiety Disorder", "Genital Herpes", "Genital Warts", "Glandular Fever", "Glaucoma",
    "Glomerulonephritis", "Gonorrhea", "Gout", "Gum Diseases", "Gynecomastia", "Head Lice", "Headache",
    "Hearing Loss", "Heart Attacks", "Heart Disease", "Heart Murmur", "Heartburn", "Heat Stroke", "Heel Pain",
    "Hemorrhage", "Hemorrhoids", "Hepatitis", "Hepatocellular Carcinoma", "Herniated Discs", "Hiatal Hernia",
    "Hiatus Hernia", "High Blood Pressure", "High Calcium Levels", "High Cholesterol", "High Thyroid",
    "High Triglycerides", "Hip Arthritis", "Histrionic Personality Disorder", "Hiv/Aids", "Hives",
    "Hyperglycemia (High Blood Sugar)", "Hyperkalemia (High Potassium)", "Hypertension (High Blood Pressure)",
    "Hyperthyroidism", "Hypothyroidism", "Infectious Diseases", "Infectious Mononucleosis", "Infertility",
    "Influenza", "Insulin Dependent Diabetes Mellitus", "Iron Deficiency Anemia",
    "Irregular Heartbeat Or Palpitations", "Irritable Bowel Syndrome", "Itching", "Joint Pain", "Juvenile Diabetes",
    "Juvenile Rheumatoid Arthritis", "Kidney Diseases", "Kidney Stones", "Knee Arthritis", "Leukemia", "Low Thyroid",
    "Lupus", "Mad Cow Disease", "Malaria", "Melena", "Memory Loss", "Menopause", "Mesothelioma", "Migraine",
    "Migraines", "Miscarriages", "Mucus In Stool", "Multiple Personality Disorder", "Multiple Sclerosis",
    "Muscle Cramps", "Muscle Fatigue", "Muscle Pain", "Nail Biting", "Narcissistic Personality Disorder", "Neck Pain",
    "Obesity", "Obsessive-Compulsive Disorder", "Osteoarthritis", "Osteomyelitis", "Osteoporosis", "Ovarian Cyst",
    "Pain", "Pancreatic Disease", "Panic Attack", "Panic Attacks", "Paranoid Personality Disorder",
    "Parathyroid Disease", "Parkinson's Disease", "Peptic Ulcers", "Peripheral Artery Disease",
    "Personality Disorders", "Pervasive Developmental Disorder", "Peyronie's Disease", "Phobias", "Pink Eye",
    "Pneumonia", "Polio", "Polycystic Ovaries", "Post Nasal Drip", "Post Traumatic Stress Disorder", "Premature Baby",
    "Premenstrual Syndrome", "Propecia", "Psoriasis", "Reactive Attachment Disorder", "Reflux Disease",
    "Renal Calculi", "Renal Failure", "Restless Leg Syndrome", "Rheumatic Fever", "Rheumatoid Arthritis", "Ringworm",
    "Rosacea", "Rotator Cuff", "Scabies", "Scars", "Schizoid Personality Disorder", "Schizophrenia", "Sciatica",
    "Sexually Transmitted Disease", "Sinus Infections", "Skin Rash", "Sleep Apnea", "Smallpox", "Snoring",
    "Social Anxiety", "Staph Infection", "Strep Throat", "Stroke", "Sudden Infant Death Syndrome", "Sunburn",
    "Syphilis", "Systemic Lupus Erythematosus", "Tennis Elbow", "Tooth Decay", "Trisomy Syndrome", "Tuberculosis",
    "Ulcer", "Ulcers", "Urinary Tract Infection", "Varicose Veins", "Vertigo", "Warts", "Williams Syndrome",
    "Yeast Infection", "Yellow Fever",
};
// In a list this long a lost comma is easy to overlook, so the count matters most here and in the
// other long tables. It makes 251, "Yellow Fever", the last valid code.
static_assert(std::size(kAilmentEntries) == 252);

// Several categories have a catch-all of their own: "Animal, Other" is 6, "Drug, Other" 15 and
// "Food, Other" 33, all apart from the general "Other" at 1. The comma is part of these texts,
// which makes it unsuitable as a mask separator: "Food, Egg" could not be told from two pieces
// "Food" and "Egg", neither of which is an entry. A separator has to be a string that occurs in no
// text of the table.
const char* const kAllergyEntries[] = {
    "Unspecified", "Other", "None", "Animal, Cat", "Animal, Dog", "Animal, Horse", "Animal, Other", "Animal, Rodent",
    "Cigarettes", "Cosmetics", "Drug, Aspirin", "Drug, Cephalosporins", "Drug, Dilantin", "Drug, I.V. Contrast Dye",
    "Drug, Local Anesthetics", "Drug, Other", "Drug, Penicillin", "Drug, Sulfonamides", "Drug, Tetracycline",
    "Food, Almonds", "Food, Cashew", "Food, Chocolate", "Food, Corn", "Food, Egg", "Food, Fish", "Food, Fruit",
    "Food, Garlic", "Food, Garlic", "Food, Gluten", "Food, Legume", "Food, Milk", "Food, Nuts", "Food, Oats",
    "Food, Other", "Food, Peanut", "Food, Shellfish", "Food, Snuflower Seeds", "Food, Soy", "Food, Tree Nut",
    "Food, Wheat", "Food, Yeast", "Insect, Bee", "Insect, Cockroach", "Insect, House Dust Mite", "Insect, Other",
    "Insect, Stinging Other", "Latex", "Metal", "Metal, Chromium", "Metal, Gold", "Metal, Nickel", "Metal, Other",
    "Metal, Platinum", "Metal, Silver", "Mold", "MSG", "Perfume", "Plant, Grass", "Plant, Other", "Plant, Poison Ivy",
    "Plant, Poison Oak", "Pollen", "Pollen, Flower", "Pollen, Grass", "Pollen, Other", "Pollen, Tree", "Pollen, Weed",
    "Semen", "Sulphites", "Sun",
};
// Seventy entries are six more than a mask has bits, so positions 64 to 69, from "Pollen, Other"
// to "Sun", exist only as indexes.
static_assert(std::size(kAllergyEntries) == 70);

// Broad and narrow groups stand side by side as equal entries: "Asian" is 8, "Asian General" 9 and
// "Asian Indian" 10. The table records no link between them, so code that looks for 8 does not
// find records stored with 10. Likewise "Other Hispanic or Latino" at 61 is a separate choice from
// "Other" at 1 and from "Hispanic or Latino" at 40.
const char* const kEthnicityEntries[] = {
    "Unspecified", "Other", "Alaska Native", "Alaskan Athabascan", "Aleut", "American Indian", "Apache",
    "Argentinian", "Asian", "Asian General", "Asian Indian", "Bangladeshi", "Black or African American", "Blackfeet",
    "Bolivian", "Cambodian", "Central American", "Cherokee", "Cheyenne", "Chickasaw", "Chilean", "Chinese",
    "Chippewa", "Choctaw", "Colombian", "Colville", "Comanche", "Costa Rican", "Cree", "Creek", "Crow", "Cuban",
    "Delaware", "Dominican (Dominican Republic)", "Ecuadorian", "Eskimo", "Fijian", "Filipino",
    "Guamanian or Chamorro", "Guatemalan", "Hispanic or Latino", "Hmong", "Honduran", "Houma", "Indonesian",
    "Iroquois", "Japanese", "Kiowa", "Korean", "Laotian", "Latin American Indian", "Lumbee", "Malaysian",
    "Melanesian", "Menominee", "Mexican", "Micronesian", "Native Hawaiian", "Navajo", "Nicaraguan", "Osage",
    "Other Hispanic or Latino", "Ottawa", "Pacific Islander", "Paiute", "Pakistani", "Panamanian", "Paraguayan",
    "Peruvian", "Pima", "Polynesian", "Potawatomi", "Pueblo", "Puerto Rican", "Puget Sound Salish", "Salvadoran",
    "Samoan", "Seminole", "Shoshone", "Sioux", "South American", "Spaniard", "Sri Lankan", "Taiwanese", "Thai",
    "Tlingit-Haida", "Tohono O'Odham", "Tongan", "Uruguayan", "Ute", "Venezuelan", "Vietnamese", "White", "Yakama",
    "Yaqui", "Yuman",
};
// "Pacific Islander" at 63 takes the top bit of a mask; "Paiute" at 64 and the later entries, up
// to "Yuman" at 95, have none.
static_assert(std::size(kEthnicityEntries) == 96);

// An activity and its variants are separate codes: "Cycling" is 4 and its variants take 5 to 8,
// from "Cycling, Off-Road" to "Cycling, Stationary". Code that wants all cycling has to test the
// range 4 to 8, and a variant appended later would lie outside that range, at 76 or above. "Ping
// Pong" at 24 and "Table Tennis" at 51 are likewise two codes, and a lookup of one does not give
// the other.
const char* const kExerciseEntries[] = {
    "Unspecified", "Other", "Baseball", "Canoeing", "Cycling", "Cycling, Off-Road", "Cycling, Other", "Cycling, Road",
    "Cycling, Stationary", "Golf, Riding", "Golf, Walking", "Ice Skating", "Kayaking", "Lawn Bowling",
    "Martial Arts, Aikido", "Martial Arts, Ju Jitsu", "Martial Arts, Judo", "Martial Arts, Karate",
    "Martial Arts, Kickboxing", "Martial Arts, Kung Fu", "Martial Arts, Mixed", "Martial Arts, Other",
    "Martial Arts, Tae Kwan Do", "Martial Arts, Tai Chi", "Ping Pong", "Running", "Running, Cross-Country",
    "Running, Hard Surface", "Running, Other", "Sailing", "Scuba Diving", "Shoveling", "Shoveling, Digging Ditches",
    "Shoveling, Other", "Shoveling, Snow", "Shuffleboard", "Skateboarding", "Skiing", "Skiing, Other", "Skiing, Snow",
    "Skiing, Water", "Sky Diving", "Snorkeling", "Snow Shoeing", "Snowmobiling", "Soccer", "Softball", "Squash",
    "Stair Machine", "Surfing", "Swimming", "Table Tennis", "Teach Exercise Class", "Tennis", "Trampoline",
    "Volleyball", "Volleyball, Hard Court", "Volleyball, Other", "Volleyball, Sand", "Volleyball, Water", "Walking",
    "Walking, Cross Country", "Walking, Hard Surface", "Walking, Other", "Wallyball", "Water Aerobics",
    "Water Jogging", "Water Polo", "Weight Lifting", "Weight Lifting, Body Building", "Weight Lifting, Endurance",
    "Weight Lifting, Other", "Whitewater Rafting", "Windsurfing", "Wrestling", "Yoga",
};
// Of the 76 entries the first 64 fit a mask: "Walking, Other" at 63 is the last with a bit and
// "Wallyball" at 64 the first without.
static_assert(std::size(kExerciseEntries) == 76);

// "Yugoslavia" at 238 has to stay although the state no longer exists: older records may hold its
// code, and removing it would move "Zambia" and "Zimbabwe" down to 238 and 239. Rewording an entry
// in place keeps its code, but text saved under the old English wording is then no longer found by
// FromText. Names are matched as they are written here, so "Korea, Republic of" is found and
// "South Korea" matches no English entry.
const char* const kBirthCountryEntries[] = {
    "Unspecified", "Other", "Afghanistan", "Albania", "Algeria", "American Samoa", "Andorra", "Angola", "Anguilla",
    "Antarctica", "Antigua and Barbuda", "Argentina", "Armenia", "Aruba", "Australia", "Austria", "Azerbaijan",
    "Bahamas", "Bahrain", "Bangladesh", "Barbados", "Belarus", "Belgium", "Belize", "Benin", "Bermuda", "Bhutan",
    "Bolivia", "Bosnia and Herzegowina", "Botswana", "Bouvet Island", "Brazil", "British Indian Ocean Territory",
    "Brunei Darussalam", "Bulgaria", "Burkina Faso", "Burundi", "Cambodia", "Cameroon", "Canada", "Cape Verde",
    "Cayman Islands", "Central African Republic", "Chad", "Chile", "China", "Christmas Island",
    "Cocos (Keeling) Islands", "Colombia", "Comoros", "Congo", "Congo, the Democratic Republic of the",
    "Cook Islands", "Costa Rica", "Cote d'Ivoire", "Croatia (Hrvatska", "Cuba", "Cyprus", "Czech Republic", "Denmark",
    "Djibouti", "Dominica", "Dominican Republic", "East Timor", "Ecuador", "Egypt", "El Salvador",
    "Equatorial Guinea", "Eritrea", "Estonia", "Ethiopia", "Falkland Islands (Malvinas", "Faroe Islands", "Fiji",
    "Finland", "France", "France, Metropolitan", "French Guiana", "French Polynesia", "French Southern Territories",
    "Gabon", "Gambia", "Georgia", "Germany", "Ghana", "Gibraltar", "Greece", "Greenland", "Grenada", "Guadeloupe",
    "Guam", "Guatemala", "Guinea", "Guinea-Bissau", "Guyana", "Haiti", "Heard and Mc Donald Islands",
    "Holy See (Vatican City State", "Honduras", "Hong Kong", "Hungary", "Iceland", "India", "Indonesia",
    "Iran (Islamic Republic of", "Iraq", "Ireland", "Israel", "Italy", "Jamaica", "Japan", "Jordan", "Kazakhstan",
    "Kenya", "Kiribati", "Korea, Democratic People's Republic of", "Korea, Republic of", "Kuwait", "Kyrgyzstan",
    "Lao People's Democratic Republic", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libyan Arab Jamahiriya",
    "Liechtenstein", "Lithuania", "Luxembourg", "Macau", "Macedonia, The Former Yugoslav Republic of", "Madagascar",
    "Malawi", "Malaysia", "Maldives", "Mali", "Malta", "Marshall Islands", "Martinique", "Mauritania", "Mauritius",
    "Mayotte", "Mexico", "Micronesia, Federated States of", "Moldova, Republic of", "Monaco", "Mongolia",
    "Montserrat", "Morocco", "Mozambique", "Myanmar", "Namibia", "Nauru", "Nepal", "Netherlands",
    "Netherlands Antilles", "New Caledonia", "New Zealand", "Nicaragua", "Niger", "Nigeria", "Niue", "Norfolk Island",
    "Northern Mariana Islands", "Norway", "Oman", "Pakistan", "Palau", "Panama", "Papua New Guinea", "Paraguay",
    "Peru", "Philippines", "Pitcairn", "Poland", "Portugal", "Puerto Rico", "Qatar", "Reunion", "Romania",
    "Russian Federation", "Rwanda", "Saint Kitts and Nevis", "Saint LUCIA", "Saint Vincent and the Grenadines",
    "Samoa", "San Marino", "Sao Tome and Principe", "Saudi Arabia", "Senegal", "Seychelles", "Sierra Leone",
    "Singapore", "Slovakia (Slovak Republic", "Slovenia", "Solomon Islands", "Somalia", "South Africa",
    "South Georgia and the South Sandwich Islands", "Spain", "Sri Lanka", "St. Helena", "St. Pierre and Miquelon",
    "Sudan", "Suriname", "Svalbard and Jan Mayen Islands", "Swaziland", "Sweden", "Switzerland",
    "Syrian Arab Republic", "Taiwan, Province of China", "Tajikistan", "Tanzania, United Republic of", "Thailand",
    "Togo", "Tokelau", "Tonga", "Trinidad and Tobago", "Tunisia", "Turkey", "Turkmenistan",
    "Turks and Caicos Islands", "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates", "United Kingdom",
    "United States", "United States Minor Outlying Islands", "Uruguay", "Uzbekistan", "Vanuatu", "Venezuela",
    "Viet Nam", "Virgin Islands (British", "Virgin Islands (U.S", "Wallis and Futuna Islands", "Western Sahara",
    "Yemen", "Yugoslavia", "Zambia", "Zimbabwe",
};
// The last valid code is 240. "East Timor" at 63 is the last country with a mask bit, and
// "Ecuador" at 64 is the first without one.
static_assert(std::size(kBirthCountryEntries) == 241);

// The order is close to that of the postal abbreviations and not of the names: "Alaska" (AK) is 2
// and "Alabama" (AL) is 3, so sorting by name would swap two codes at the very start. Names shared
// with the country table have their own numbers here: "Georgia" is 13 as a state and 82 as a
// country, "Guam" 14 and 90. "Washington" at 55 is found only by that exact name and is not
// confused with "District of Columbia Washington" at 10.
const char* const kBirthStateEntries[] = {
    "Unspecified", "Other", "Alaska", "Alabama", "Arkansas", "American Samoa", "Arizona", "California", "Colorado",
    "Connecticut", "District of Columbia Washington", "Delaware", "Florida", "Georgia", "Guam", "Hawaii", "Iowa",
    "Idaho", "Illinois", "Indiana", "Kansas", "Kentucky", "Louisiana", "Massachusetts", "Maine", "Maryland",
    "Marshall Islands", "Michigan", "Minnesota", "Missouri", "Northern Mariana Islands", "Mississippi", "Montana",
    "North Carolina", "North Dakota", "Nebraska", "New Hampshire", "New Jersey", "New Mexico", "Nevada", "New York",
    "Ohio", "Oklahoma", "Oregon", "Pennsylvania", "Puerto Rico", "Rhode Island", "South Carolina", "South Dakota",
    "Tennessee", "Texas", "Utah", "Virgin Islands", "Vermont", "Virginia", "Washington", "Wisconsin", "West Virginia",
    "Wyoming",
};
// The 59 entries leave room for five more, at 59 to 63, before the table outgrows a 64-bit mask.
static_assert(std::size(kBirthStateEntries) == 59);

// This is the longest table, with codes up to 790, "Writers and Authors". Many titles contain
// commas, so a comma cannot serve as separator for joined text. Some end in an asterisk, which is
// an ordinary character to FromText: "Registered Nurses" without it does not match the English
// entry "Registered Nurses*". Removing an asterisk would keep the code but would stop text saved
// with it from being recognised. Masks reach only as far as "Biochemists and Biophysicists" at 63.
const char* const kOccupationEntries[] = {
    "Unspecified", "Other", "Accountants and Auditors", "Actors", "Actuaries",
    "Adhesive Bonding Machine Operators and Tenders", "Administrative Law Judges, Adjudicators, and Hearing Officers",
    "Administrative Services Managers", "Advertising Sales Agents", "Advertising and Promotions Managers",
    "Aerospace Engineering and Operations Technicians", "Aerospace Engineers",
    "Agents and Business Managers of Artists, Performers, and Athletes", "Agricultural Engineers",
    "Agricultural Equipment Operators", "Agricultural Inspectors", "Agricultural Workers, All Other",
    "Agricultural and Food Science Technicians", "Air Traffic Controllers", "Aircraft Cargo Handling Supervisors",
    "Aircraft Mechanics and Service Technicians", "Aircraft Structure, Surfaces, Rigging, and Systems Assemblers",
    "Airfield Operations Specialists", "Airline Pilots, Copilots, and Flight Engineers",
    "Ambulance Drivers and Attendants, Except Emergency Medical Technicians", "Amusement and Recreation Attendants",
    "Anesthesiologists", "Animal Breeders", "Animal Control Workers", "Animal Scientists", "Animal Trainers",
    "Anthropologists and Archeologists", "Appraisers and Assessors of Real Estate",
    "Arbitrators, Mediators, and Conciliators", "Architects, Except Landscape and Naval",
    "Architectural and Civil Drafters", "Architectural and Engineering Managers",
    "Architecture and Engineering Occupations", "Archivists", "Art Directors",
    "Artists and Related Workers, All Other", "Arts, Design, Entertainment, Sports, and Media Occupations",
    "Assemblers and Fabricators, All Other", "Astronomers", "Athletes and Sports Competitors", "Athletic Trainers",
    "Atmospheric and Space Scientists", "Audio and Video Equipment Technicians",
    "Audio-Visual and Multimedia Collections Specialists", "Audiologists", "Automotive Body and Related Repairers",
    "Automotive Glass Installers and Repairers", "Automotive Service Technicians and Mechanics",
    "Automotive and Watercraft Service Attendants", "Avionics Technicians", "Baggage Porters and Bellhops",
    "Bailiffs", "Bakers", "Barbers", "Bartenders", "Bicycle Repairers", "Bill and Account Collectors",
    "Billing and Posting Clerks", "Biochemists and Biophysicists", "Biological Scientists, All Other",
    "Biological Technicians", "Biomedical Engineers", "Boilermakers", "Bookkeeping, Accounting, and Auditing Clerks",
    "Brickmasons and Blockmasons", "Bridge and Lock Tenders", "Broadcast News Analysts", "Broadcast Technicians",
    "Brokerage Clerks", "Budget Analysts", "Building Cleaning Workers, All Other",
    "Building and Grounds Cleaning and Maintenance Occupations", "Bus Drivers, School or Special Client",
    "Bus Drivers, Transit and Intercity", "Bus and Truck Mechanics and Diesel Engine Specialists",
    "Business Operations Specialists, All Other*", "Business and Financial Operations Occupations",
    "Butchers and Meat Cutters", "Buyers and Purchasing Agents, Farm Products", "Cabinetmakers and Bench Carpenters",
    "Camera Operators, Television, Video, and Motion Picture", "Camera and Photographic Equipment Repairers",
    "Captains, Mates, and Pilots of Water Vessels", "Cardiovascular Technologists and Technicians",
    "Cargo and Freight Agents", "Carpenters", "Carpet Installers", "Cartographers and Photogrammetrists", "Cashiers",
    "Cement Masons and Concrete Finishers", "Chefs and Head Cooks", "Chemical Engineers",
    "Chemical Equipment Operators and Tenders", "Chemical Plant and System Operators", "Chemical Technicians",
    "Chemists", "Chief Executives", "Child, Family, and School Social Workers", "Childcare Workers", "Chiropractors",
    "Choreographers", "Civil Engineering Technicians", "Civil Engineers",
    "Claims Adjusters, Examiners, and Investigators", "Cleaners of Vehicles and Equipment",
    "Cleaning, Washing, and Metal Pickling Equipment Operators and Tenders", "Clergy",
    "Clinical, Counseling, and School Psychologists", "Coaches and Scouts",
    "Coating, Painting, and Spraying Machine Setters, Operators, and Tenders", "Coil Winders, Tapers, and Finishers",
    "Coin, Vending, and Amusement Machine Servicers and Repairers",
    "Combined Food Preparation and Serving Workers, Including Fast Food", "Commercial Divers", "Commercial Pilots",
    "Commercial and Industrial Designers", "Communications Equipment Operators, All Other",
    "Community and Social Service Specialists, All Other*", "Community and Social Service Occupations",
    "Compensation and Benefits Managers", "Compensation, Benefits, and Job Analysis Specialists",
    "Compliance Officers", "Computer Hardware Engineers",
    "Computer Numerically Controlled Machine Tool Programmers, Metal and Plastic", "Computer Occupations, All Other*",
    "Computer Operators", "Computer Programmers", "Computer Support Specialists", "Computer Systems Analysts",
    "Computer and Information Research Scientists", "Computer and Information Systems Managers",
    "Computer and Mathematical Occupations", "Computer, Automated Teller, and Office Machine Repairers",
    "Computer-Controlled Machine Tool Operators, Metal and Plastic", "Concierges", "Conservation Scientists",
    "Construction Laborers", "Construction Managers", "Construction and Building Inspectors",
    "Construction and Extraction Occupations", "Construction and Related Workers, All Other*",
    "Continuous Mining Machine Operators", "Control and Valve Installers and Repairers, Except Mechanical Door",
    "Conveyor Operators and Tenders", "Cooks, All Other", "Cooks, Fast Food", "Cooks, Institution and Cafeteria",
    "Cooks, Private Household", "Cooks, Restaurant", "Cooks, Short Order",
    "Cooling and Freezing Equipment Operators and Tenders", "Correctional Officers and Jailers",
    "Correspondence Clerks", "Cost Estimators", "Costume Attendants", "Counselors, All Other",
    "Counter Attendants, Cafeteria, Food Concession, and Coffee Shop", "Counter and Rental Clerks",
    "Couriers and Messengers", "Court Reporters", "Court, Municipal, and License Clerks", "Craft Artists",
    "Crane and Tower Operators", "Credit Analysts", "Credit Authorizers, Checkers, and Clerks", "Credit Counselors",
    "Crossing Guards", "Crushing, Grinding, and Polishing Machine Setters, Operators, and Tenders", "Curators",
    "Customer Service Representatives", "Cutters and Trimmers, Hand",
    "Cutting and Slicing Machine Setters, Operators, and Tenders",
    "Cutting, Punching, and Press Machine Setters, Operators, and Tenders, Metal and Plastic", "Dancers",
    "Data Entry Keyers", "Database Administrators", "Demonstrators and Product Promoters", "Dental Assistants",
    "Dental Hygienists", "Dental Laboratory Technicians", "Dentists, All Other Specialists", "Dentists, General",
    "Derrick Operators, Oil and Gas", "Designers, All Other", "Desktop Publishers",
    "Detectives and Criminal Investigators", "Diagnostic Medical Sonographers", "Dietetic Technicians",
    "Dietitians and Nutritionists", "Dining Room and Cafeteria Attendants and Bartender Helpers",
    "Directors, Religious Activities and Education", "Dishwashers", "Dispatchers, Except Police, Fire, and Ambulance",
    "Door-to-Door Sales Workers, News and Street Vendors, and Related Workers", "Drafters, All Other",
    "Dredge Operators", "Drilling and Boring Machine Tool Setters, Operators, and Tenders, Metal and Plastic",
    "Driver/Sales Workers", "Drywall and Ceiling Tile Installers", "Earth Drillers, Except Oil and Gas", "Economists",
    "Editors", "Education Administrators, All Other", "Education Administrators, Elementary and Secondary School",
    "Education Administrators", "Education Administrators, Preschool and Childcare Center/Program",
    "Education, Training, and Library Occupations", "Education, Training, and Library Workers, All Other",
    "Educational, Guidance, School, and Vocational Counselors", "Electric Motor, Power Tool, and Related Repairers",
    "Electrical Engineers", "Electrical Power-Line Installers and Repairers",
    "Electrical and Electronic Equipment Assemblers", "Electrical and Electronics Drafters",
    "Electrical and Electronics Engineering Technicians",
    "Electrical and Electronics Installers and Repairers, Transportation Equipment",
    "Electrical and Electronics Repairers, Commercial and Industrial Equipment",
    "Electrical and Electronics Repairers, Powerhouse, Substation, and Relay", "Electricians",
    "Electro-Mechanical Technicians", "Electromechanical Equipment Assemblers",
    "Electronic Equipment Installers and Repairers, Motor Vehicles",
    "Electronic Home Entertainment Equipment Installers and Repairers", "Electronics Engineers, Except Computer",
    "Elevator Installers and Repairers", "Eligibility Interviewers, Government Programs", "Embalmers",
    "Emergency Management Directors", "Emergency Medical Technicians and Paramedics",
    "Engine and Other Machine Assemblers", "Engineering Technicians, Except Drafters, All Other",
    "Engineers, All Other", "Entertainers and Performers, Sports and Related Workers, All Other",
    "Entertainment Attendants and Related Workers, All Other", "Environmental Engineering Technicians",
    "Environmental Engineers", "Environmental Science and Protection Technicians, Including Health",
    "Environmental Scientists and Specialists, Including Health", "Epidemiologists", "Etchers and Engravers",
    "Excavating and Loading Machine and Dragline Operators",
    "Executive Secretaries and Executive Administrative Assistants",
    "Explosives Workers, Ordnance Handling Experts, and Blasters", "Extraction Workers, All Other",
    "Extruding and Drawing Machine Setters, Operators, and Tenders, Metal and Plastic",
    "Extruding and Forming Machine Setters, Operators, and Tenders, Synthetic and Glass Fibers",
    "Extruding, Forming, Pressing, and Compacting Machine Setters, Operators, and Tenders",
    "Fabric Menders, Except Garment", "Fabric and Apparel Patternmakers", "Fallers",
    "Family and General Practitioners", "Farm Equipment Mechanics and Service Technicians", "Farm Labor Contractors",
    "Farm and Home Management Advisors", "Farmers, Ranchers, and Other Agricultural Managers",
    "Farming, Fishing, and Forestry Occupations", "Farmworkers and Laborers, Crop, Nursery, and Greenhouse",
    "Farmworkers, Farm, Ranch, and Aquacultural Animals", "Fashion Designers", "Fence Erectors",
    "Fiberglass Laminators and Fabricators", "File Clerks", "Film and Video Editors", "Financial Analysts",
    "Financial Examiners", "Financial Managers", "Financial Specialists, All Other",
    "Fine Artists, Including Painters, Sculptors, and Illustrators", "Fire Inspectors and Investigators",
    "Firefighters", "Fish and Game Wardens", "Fishers and Related Fishing Workers",
    "Fitness Trainers and Aerobics Instructors", "Flight Attendants",
    "Floor Layers, Except Carpet, Wood, and Hard Tiles", "Floor Sanders and Finishers", "Floral Designers",
    "Food Batchmakers", "Food Cooking Machine Operators and Tenders", "Food Preparation Workers",
    "Food Preparation and Serving Related Occupations", "Food Preparation and Serving Related Workers, All Other",
    "Food Scientists and Technologists", "Food Servers, Nonrestaurant", "Food Service Managers",
    "Food and Tobacco Roasting, Baking, and Drying Machine Operators and Tenders", "Forensic Science Technicians",
    "Forest Fire Inspectors and Prevention Specialists", "Forest and Conservation Technicians",
    "Forest and Conservation Workers", "Foresters",
    "Forging Machine Setters, Operators, and Tenders, Metal and Plastic", "Foundry Mold and Coremakers",
    "Funeral Attendants", "Funeral Service Managers, Directors, Morticians, and Undertakers",
    "Furnace, Kiln, Oven, Drier, and Kettle Operators and Tenders", "Furniture Finishers", "Gaming Cage Workers",
    "Gaming Change Persons and Booth Cashiers", "Gaming Dealers", "Gaming Managers",
    "Gaming Service Workers, All Other", "Gaming Supervisors",
    "Gaming Surveillance Officers and Gaming Investigators", "Gaming and Sports Book Writers and Runners",
    "Gas Compressor and Gas Pumping Station Operators", "Gas Plant Operators", "General and Operations Managers",
    "Geographers", "Geological and Petroleum Technicians", "Geoscientists, Except Hydrologists and Geographers",
    "Glaziers", "Graders and Sorters, Agricultural Products", "Graduate Teaching Assistants", "Graphic Designers",
    "Grinding and Polishing Workers, Hand",
    "Grinding, Lapping, Polishing, and Buffing Machine Tool Setters, Operators, and Tenders, Metal and Plastic",
    "Grounds Maintenance Workers, All Other", "Hairdressers, Hairstylists, and Cosmetologists",
    "Hazardous Materials Removal Workers", "Health Diagnosing and Treating Practitioners, All Other",
    "Health Educators", "Health Technologists and Technicians, All Other*",
    "Health and Safety Engineers, Except Mining Safety Engineers and Inspectors",
    "Healthcare Practitioners and Technical Occupations",
    "Healthcare Practitioners and Technical Workers, All Other*", "Healthcare Social Workers",
    "Healthcare Support Occupations", "Healthcare Support Workers, All Other*",
    "Heat Treating Equipment Setters, Operators, and Tenders, Metal and Plastic",
    "Heating, Air Conditioning, and Refrigeration Mechanics and Installers",
    "Heavy and Tractor-Trailer Truck Drivers", "Highway Maintenance Workers", "Historians",
    "Hoist and Winch Operators", "Home Appliance Repairers", "Home Health Aides",
    "Hosts and Hostesses, Restaurant, Lounge, and Coffee Shop", "Hotel, Motel, and Resort Desk Clerks",
    "Human Resources Assistants, Except Payroll and Timekeeping", "Human Resources Managers",
    "Human Resources, Training, and Labor Relations Specialists, All Other*", "Hunters and Trappers", "Hydrologists",
    "Industrial Engineering Technicians", "Industrial Engineers", "Industrial Machinery Mechanics",
    "Industrial Production Managers", "Industrial Truck and Tractor Operators",
    "Industrial-Organizational Psychologists",
    "Information Security Analysts, Web Developers, and Computer Network Architects",
    "Information and Record Clerks, All Other", "Inspectors, Testers, Sorters, Samplers, and Weighers",
    "Installation, Maintenance, and Repair Occupations", "Installation, Maintenance, and Repair Workers, All Other*",
    "Instructional Coordinators", "Insulation Workers, Floor, Ceiling, and Wall", "Insulation Workers, Mechanical",
    "Insurance Appraisers, Auto Damage", "Insurance Claims and Policy Processing Clerks", "Insurance Sales Agents",
    "Insurance Underwriters", "Interior Designers", "Internists, General", "Interpreters and Translators",
    "Interviewers, Except Eligibility and Loan", "Janitors and Cleaners, Except Maids and Housekeeping Cleaners",
    "Jewelers and Precious Stone and Metal Workers", "Judges, Magistrate Judges, and Magistrates",
    "Judicial Law Clerks", "Laborers and Freight, Stock, and Material Movers, Hand", "Landscape Architects",
    "Landscaping and Groundskeeping Workers",
    "Lathe and Turning Machine Tool Setters, Operators, and Tenders, Metal and Plastic",
    "Laundry and Dry-Cleaning Workers", "Lawyers", "Layout Workers, Metal and Plastic", "Legal Occupations",
    "Legal Secretaries", "Legal Support Workers, All Other", "Legislators", "Librarians",
    "Library Assistants, Clerical", "Library Technicians", "Licensed Practical and Licensed Vocational Nurses",
    "Life Scientists, All Other", "Life, Physical, and Social Science Occupations",
    "Life, Physical, and Social Science Technicians, All Other",
    "Lifeguards, Ski Patrol, and Other Recreational Protective Service Workers",
    "Light Truck or Delivery Services Drivers", "Loading Machine Operators, Underground Mining",
    "Loan Interviewers and Clerks", "Loan Officers", "Locker Room, Coatroom, and Dressing Room Attendants",
    "Locksmiths and Safe Repairers", "Locomotive Engineers", "Locomotive Firers", "Lodging Managers",
    "Log Graders and Scalers", "Logging Equipment Operators", "Logging Workers, All Other", "Logisticians",
    "Machine Feeders and Offbearers", "Machinists", "Maids and Housekeeping Cleaners",
    "Mail Clerks and Mail Machine Operators, Except Postal Service", "Maintenance Workers, Machinery",
    "Maintenance and Repair Workers, General", "Makeup Artists, Theatrical and Performance", "Management Analysts",
    "Management Occupations", "Managers, All Other", "Manicurists and Pedicurists",
    "Manufactured Building and Mobile Home Installers", "Marine Engineers and Naval Architects",
    "Market Research Analysts and Marketing Specialists*", "Marketing Managers", "Marriage and Family Therapists",
    "Massage Therapists", "Material Moving Workers, All Other", "Materials Engineers", "Materials Scientists",
    "Mathematical Science Occupations, All Other", "Mathematical Technicians", "Mathematicians",
    "Meat, Poultry, and Fish Cutters and Trimmers", "Mechanical Door Repairers", "Mechanical Drafters",
    "Mechanical Engineering Technicians", "Mechanical Engineers",
    "Media and Communication Equipment Workers, All Other", "Media and Communication Workers, All Other",
    "Medical Appliance Technicians", "Medical Assistants", "Medical Equipment Preparers",
    "Medical Equipment Repairers", "Medical Records and Health Information Technicians",
    "Medical Scientists, Except Epidemiologists", "Medical Secretaries", "Medical Transcriptionists",
    "Medical and Clinical Laboratory Technicians", "Medical and Clinical Laboratory Technologists",
    "Medical and Health Services Managers", "Meeting, Convention, and Event Planners*", "Mental Health Counselors",
    "Mental Health and Substance Abuse Social Workers", "Merchandise Displayers and Window Trimmers",
    "Metal Workers and Plastic Workers, All Other", "Metal-Refining Furnace Operators and Tenders",
    "Meter Readers, Utilities", "Microbiologists",
    "Milling and Planing Machine Setters, Operators, and Tenders, Metal and Plastic", "Millwrights",
    "Mine Cutting and Channeling Machine Operators", "Mine Shuttle Car Operators",
    "Mining Machine Operators, All Other", "Mining and Geological Engineers, Including Mining Safety Engineers",
    "Mixing and Blending Machine Setters, Operators, and Tenders", "Mobile Heavy Equipment Mechanics, Except Engines",
    "Model Makers, Metal and Plastic", "Model Makers, Wood", "Models",
    "Molders, Shapers, and Casters, Except Metal and Plastic",
    "Molding, Coremaking, and Casting Machine Setters, Operators, and Tenders, Metal and Plastic",
    "Motion Picture Projectionists", "Motor Vehicle Operators, All Other",
    "Motorboat Mechanics and Service Technicians", "Motorboat Operators", "Motorcycle Mechanics",
    "Multimedia Artists and Animators", "Multiple Machine Tool Setters, Operators, and Tenders, Metal and Plastic",
    "Museum Technicians and Conservators", "Music Directors and Composers", "Musical Instrument Repairers and Tuners",
    "Musicians and Singers", "Natural Sciences Managers", "Network and Computer Systems Administrators*",
    "New Accounts Clerks", "Nonfarm Animal Caretakers", "Nuclear Engineers", "Nuclear Medicine Technologists",
    "Nuclear Power Reactor Operators", "Nuclear Technicians", "Nursing Aides, Orderlies, and Attendants*",
    "Obstetricians and Gynecologists", "Occupational Health and Safety Specialists",
    "Occupational Health and Safety Technicians", "Occupational Therapists", "Occupational Therapy Aides",
    "Occupational Therapy Assistants", "Office Clerks, General", "Office Machine Operators, Except Computer",
    "Office and Administrative Support Occupations", "Office and Administrative Support Workers, All Other*",
    "Operating Engineers and Other Construction Equipment Operators", "Operations Research Analysts",
    "Ophthalmic Laboratory Technicians", "Opticians, Dispensing", "Optometrists", "Oral and Maxillofacial Surgeons",
    "Order Clerks", "Orthodontists", "Orthotists and Prosthetists",
    "Outdoor Power Equipment and Other Small Engine Mechanics", "Packaging and Filling Machine Operators and Tenders",
    "Packers and Packagers, Hand", "Painters, Construction and Maintenance", "Painters, Transportation Equipment",
    "Painting, Coating, and Decorating Workers", "Paper Goods Machine Setters, Operators, and Tenders",
    "Paperhangers", "Paralegals and Legal Assistants*", "Parking Enforcement Workers", "Parking Lot Attendants",
    "Parts Salespersons", "Patternmakers, Metal and Plastic", "Patternmakers, Wood",
    "Paving, Surfacing, and Tamping Equipment Operators", "Payroll and Timekeeping Clerks", "Pediatricians, General",
    "Personal Care Aides", "Personal Care and Service Occupations", "Personal Care and Service Workers, All Other",
    "Personal Financial Advisors", "Pest Control Workers",
    "Pesticide Handlers, Sprayers, and Applicators, Vegetation", "Petroleum Engineers",
    "Petroleum Pump System Operators, Refinery Operators, and Gaugers", "Pharmacists", "Pharmacy Aides",
    "Pharmacy Technicians", "Photographers", "Photographic Process Workers and Processing Machine Operators",
    "Physical Scientists, All Other", "Physical Therapist Aides", "Physical Therapist Assistants",
    "Physical Therapists", "Physician Assistants", "Physicians and Surgeons, All Other", "Physicists",
    "Pile-Driver Operators", "Pipelayers", "Plant and System Operators, All Other", "Plasterers and Stucco Masons",
    "Plating and Coating Machine Setters, Operators, and Tenders, Metal and Plastic",
    "Plumbers, Pipefitters, and Steamfitters", "Podiatrists", "Police and Sheriff's Patrol Officers",
    "Police, Fire, and Ambulance Dispatchers", "Political Scientists", "Postal Service Clerks",
    "Postal Service Mail Carriers", "Postal Service Mail Sorters, Processors, and Processing Machine Operators",
    "Postmasters and Mail Superintendents", "Pourers and Casters, Metal", "Power Distributors and Dispatchers",
    "Power Plant Operators", "Precision Instrument and Equipment Repairers, All Other",
    "Prepress Technicians and Workers", "Pressers, Textile, Garment, and Related Materials",
    "Print Binding and Finishing Workers", "Printing Press Operators", "Private Detectives and Investigators",
    "Probation Officers and Correctional Treatment Specialists", "Procurement Clerks", "Producers and Directors",
    "Production Occupations", "Production Workers, All Other*", "Production, Planning, and Expediting Clerks",
    "Proofreaders and Copy Markers", "Property, Real Estate, and Community Association Managers", "Prosthodontists",
    "Protective Service Occupations", "Protective Service Workers, All Other *", "Psychiatric Aides",
    "Psychiatric Technicians", "Psychiatrists", "Psychologists, All Other",
    "Public Address System and Other Announcers", "Public Relations Specialists",
    "Public Relations and Fundraising Managers", "Pump Operators, Except Wellhead Pumpers",
    "Purchasing Agents, Except Wholesale, Retail, and Farm Products", "Purchasing Managers", "Radiation Therapists",
    "Radio Operators", "Radio and Television Announcers",
    "Radio, Cellular, and Tower Equipment Installers and Repairs", "Radiologic Technologists and Technicians*",
    "Rail Car Repairers", "Rail Transportation Workers, All Other",
    "Rail Yard Engineers, Dinkey Operators, and Hostlers", "Rail-Track Laying and Maintenance Equipment Operators",
    "Railroad Brake, Signal, and Switch Operators", "Railroad Conductors and Yardmasters", "Real Estate Brokers",
    "Real Estate Sales Agents", "Receptionists and Information Clerks", "Recreation Workers",
    "Recreational Therapists", "Recreational Vehicle Service Technicians",
    "Refractory Materials Repairers, Except Brickmasons", "Refuse and Recyclable Material Collectors",
    "Registered Nurses*", "Rehabilitation Counselors", "Reinforcing Iron and Rebar Workers",
    "Religious Workers, All Other", "Reporters and Correspondents",
    "Reservation and Transportation Ticket Agents and Travel Clerks", "Residential Advisors",
    "Respiratory Therapists", "Respiratory Therapy Technicians", "Retail Salespersons", "Riggers",
    "Rock Splitters, Quarry", "Rolling Machine Setters, Operators, and Tenders, Metal and Plastic",
    "Roof Bolters, Mining", "Roofers", "Rotary Drill Operators, Oil and Gas", "Roustabouts, Oil and Gas",
    "Sailors and Marine Oilers", "Sales Engineers", "Sales Managers", "Sales Representatives, Services, All Other",
    "Sales Representatives, Wholesale and Manufacturing, Except Technical and Scientific Products",
    "Sales Representatives, Wholesale and Manufacturing, Technical and Scientific Products",
    "Sales and Related Occupations", "Sales and Related Workers, All Other*",
    "Sawing Machine Setters, Operators, and Tenders, Wood",
    "Secretaries and Administrative Assistants, Except Legal, Medical, and Executive",
    "Securities, Commodities, and Financial Services Sales Agents", "Security Guards",
    "Security and Fire Alarm Systems Installers", "Segmental Pavers", "Semiconductor Processors",
    "Separating, Filtering, Clarifying, Precipitating, and Still Machine Setters, Operators, and Tenders",
    "Septic Tank Servicers and Sewer Pipe Cleaners", "Service Unit Operators, Oil, Gas, and Mining",
    "Set and Exhibit Designers", "Sewers, Hand", "Sewing Machine Operators", "Shampooers", "Sheet Metal Workers",
    "Ship Engineers", "Shipping, Receiving, and Traffic Clerks", "Shoe Machine Operators and Tenders",
    "Shoe and Leather Workers and Repairers", "Signal and Track Switch Repairers", "Skincare Specialists",
    "Slaughterers and Meat Packers", "Slot Supervisors", "Social Science Research Assistants",
    "Social Scientists and Related Workers, All Other", "Social Workers, All Other",
    "Social and Community Service Managers", "Social and Human Service Assistants", "Sociologists",
    "Software Developers, Applications", "Software Developers, Systems Software", "Soil and Plant Scientists",
    "Sound Engineering Technicians", "Speech-Language Pathologists", "Stationary Engineers and Boiler Operators",
    "Statistical Assistants", "Statisticians", "Stock Clerks and Order Fillers", "Stonemasons",
    "Structural Iron and Steel Workers", "Structural Metal Fabricators and Fitters",
    "Substance Abuse and Behavioral Disorder Counselors", "Subway and Streetcar Operators", "Surgeons",
    "Surgical Technologists", "Survey Researchers", "Surveying and Mapping Technicians", "Surveyors",
    "Switchboard Operators, Including Answering Service", "Tailors, Dressmakers, and Custom Sewers",
    "Tank Car, Truck, and Ship Loaders", "Tapers", "Tax Examiners and Collectors, and Revenue Agents",
    "Tax Preparers", "Taxi Drivers and Chauffeurs", "Team Assemblers",
    "Teachers, Adult Basic and Secondary Education and Literacy", "Teachers, Agricultural Sciences",
    "Teachers, All Other", "Teachers, Anthropology and Archeology", "Teachers, Architecture",
    "Teachers, Area, Ethnic, and Cultural Studies", "Teachers, Art, Drama, and Music",
    "Teachers, Atmospheric, Earth, Marine, and Space Sciences", "Teachers, Biological Science", "Teachers, Business",
    "Teachers, Career/Technical Education", "Teachers, Chemistry", "Teachers, Communications",
    "Teachers, Computer Science", "Teachers, Criminal Justice and Law Enforcement", "Teachers, Economics",
    "Teachers, Education", "Teachers, Elementary School Teachers", "Teachers, Engineering",
    "Teachers, English Language and Literature", "Teachers, Environmental Science",
    "Teachers, Foreign Language and Literature", "Teachers, Forestry and Conservation Science", "Teachers, Geography",
    "Teachers, Health Specialties", "Teachers, History", "Teachers, Home Economics", "Teachers, Kindergarten",
    "Teachers, Law", "Teachers, Library Science", "Teachers, Mathematical Science", "Teachers, Middle School",
    "Teachers, Nursing", "Teachers, Philosophy and Religion", "Teachers, Physics", "Teachers, Political Science",
    "Teachers, Preschool", "Teachers, Psychology", "Teachers, Recreation and Fitness Studies",
    "Teachers, Secondary School", "Teachers, Self-Enrichment Education", "Teachers, Social Sciences",
    "Teachers, Social Work", "Teachers, Sociology", "Teachers, Special Education, Middle School",
    "Teachers, Special Education, Preschool, Kindergarten, and Elementary School*",
    "Teachers, Special Education, Secondary School", "Teachers, Teacher Assistants", "Teachers, Vocational Education",
    "Technical Writers", "Telecommunications Equipment Installers and Repairers, Except Line Installers",
    "Telecommunications Line Installers and Repairers", "Telemarketers", "Telephone Operators", "Tellers",
    "Terrazzo Workers and Finishers", "Textile Bleaching and Dyeing Machine Operators and Tenders",
    "Textile Cutting Machine Setters, Operators, and Tenders",
    "Textile Knitting and Weaving Machine Setters, Operators, and Tenders",
    "Textile Winding, Twisting, and Drawing Out Machine Setters, Operators, and Tenders",
    "Textile, Apparel, and Furnishings Workers, All Other", "Therapists, All Other*", "Tile and Marble Setters",
    "Timing Device Assemblers and Adjusters", "Tire Builders", "Tire Repairers and Changers",
    "Title Examiners, Abstractors, and Searchers", "Tool Grinders, Filers, and Sharpeners", "Tool and Die Makers",
    "Tour Guides and Escorts", "Traffic Technicians", "Training and Development Managers",
    "Training and Development Specialists", "Transit and Railroad Police",
    "Transportation Attendants, Except Flight Attendants", "Transportation Inspectors",
    "Transportation Security Screeners* (federal only)", "Transportation Workers, All Other",
    "Transportation and Material Moving Occupations", "Transportation, Storage, and Distribution Managers",
    "Travel Agents", "Travel Guides", "Tree Trimmers and Pruners", "Umpires, Referees, and Other Sports Officials",
    "Upholsterers", "Urban and Regional Planners", "Ushers, Lobby Attendants, and Ticket Takers", "Veterinarians",
    "Veterinary Assistants and Laboratory Animal Caretakers", "Veterinary Technologists and Technicians",
    "Waiters and Waitresses", "Watch Repairers", "Water and Wastewater Treatment Plant and System Operators",
    "Weighers, Measurers, Checkers, and Samplers, Recordkeeping", "Welders, Cutters, Solderers, and Brazers",
    "Welding, Soldering, and Brazing Machine Setters, Operators, and Tenders", "Wellhead Pumpers",
    "Wholesale and Retail Buyers, Except Farm Products", "Woodworkers, All Other",
    "Woodworking Machine Setters, Operators, and Tenders, Except Sawing", "Word Processors and Typists",
    "Writers and Authors",
};
// Titles of the teaching, sales and repair trades differ by a word or two, so an accidental
// deletion is easy to miss when reading. The assertion notices it, but one deletion together with
// one insertion leaves the count at 791 and passes.
static_assert(std::size(kOccupationEntries) == 791);

}  // namespace

// The table is built on first use and the same object is handed out on later calls. It is
// therefore ready even when a global initializer in another source file asks for it, which a table
// defined at namespace scope could not promise, as C++ leaves the order between source files open.
const DemographicCodeTable& DemographicCodeTable::Alcohol()
{
    // A local static is initialized once, and since C++11 concurrent first calls wait until that
    // is done. The array has static storage duration, so the pointer to it stays valid while the
    // program runs. The cast turns the unsigned result of std::size into the int used for
    // positions and for the range checks; the lengths here are far below the limits of int.
    static const DemographicCodeTable table(kAlcoholEntries, static_cast<int>(std::size(kAlcoholEntries)));
    // The caller gets a reference to the static object, so it may keep the reference and must not
    // delete the table.
    return table;
}

const DemographicCodeTable& DemographicCodeTable::Smokes()
{
    // The array name stands here twice, and both places must name the same array. A slip is hard
    // to notice in this case: kAlcoholEntries also has 6 elements, so taking the length from it
    // would compile and behave correctly until one of the two arrays grows.
    static const DemographicCodeTable table(kSmokesEntries, static_cast<int>(std::size(kSmokesEntries)));
    return table;
}

// Case does not matter in a lookup, but inner spaces do: FromText("ab+") gives 5, while "AB +"
// matches no English entry.
const DemographicCodeTable& DemographicCodeTable::BloodType()
{
    static const DemographicCodeTable table(kBloodTypeEntries, static_cast<int>(std::size(kBloodTypeEntries)));
    return table;
}

// A numeric label has to be looked up as text, or have 2 added, before it is used as a code. Label
// "12" is position 14, so ToText(14) shows "12", while ToText(12) shows "10".
const DemographicCodeTable& DemographicCodeTable::Education()
{
    static const DemographicCodeTable table(kEducationEntries, static_cast<int>(std::size(kEducationEntries)));
    return table;
}

// A code from this table reads the same through HealthScale() only as long as both arrays are kept
// alike. Each field has to stay with its own accessor, or an entry appended to one scale will read
// as "Unknown" in the other.
const DemographicCodeTable& DemographicCodeTable::EmotionalState()
{
    static const DemographicCodeTable table(kEmotionalStateEntries, static_cast<int>(std::size(kEmotionalStateEntries)));
    return table;
}

// A stored 4 reads "3 - Good". Passing the digit of the label instead, 3, gives "2 - Fair", which
// is a valid entry, so no "Unknown" points to the mistake.
const DemographicCodeTable& DemographicCodeTable::HealthScale()
{
    static const DemographicCodeTable table(kHealthScaleEntries, static_cast<int>(std::size(kHealthScaleEntries)));
    return table;
}

// The offset of 2 is the same for the whole scale, so codes 2 to 12 can be compared by size to
// rank pain. Codes 0 and 1 have to be set aside first, or "Unspecified" and "Other" would rank
// below "0 - No Pain".
const DemographicCodeTable& DemographicCodeTable::PainScale()
{
    static const DemographicCodeTable table(kPainScaleEntries, static_cast<int>(std::size(kPainScaleEntries)));
    return table;
}

// The -1 from a failed FromText can be handed straight to ToText, whose range check turns it into
// the translated "Unknown". EnglishText gives a null pointer for the same value, so its result has
// to be tested before it is used as a string.
const DemographicCodeTable& DemographicCodeTable::EmploymentStatus()
{
    static const DemographicCodeTable table(kEmploymentStatusEntries, static_cast<int>(std::size(kEmploymentStatusEntries)));
    return table;
}

// The table is built from the English texts alone, and ToText translates again at each call. The
// static object therefore does not depend on the display language in force when it was built.
const DemographicCodeTable& DemographicCodeTable::EyeColor()
{
    static const DemographicCodeTable table(kEyeColorEntries, static_cast<int>(std::size(kEyeColorEntries)));
    return table;
}

// For several surgeries at once, a mask with "Chin" and "Nose" is 2^6 + 2^12 = 64 + 4096 = 4160.
// MaskToText accepts a null separator but then uses an empty one, so the two names would run
// together; text meant to be parsed again needs a real separator, passed alike to both mask
// methods.
const DemographicCodeTable& DemographicCodeTable::FacialSurgeries()
{
    static const DemographicCodeTable table(kFacialSurgeriesEntries, static_cast<int>(std::size(kFacialSurgeriesEntries)));
    return table;
}

// An eye colour code passed to this table by mistake is still in range: 5 means "Brown" for eyes
// but reads "Blond" here. The range check cannot catch such a mix-up.
const DemographicCodeTable& DemographicCodeTable::HairColor()
{
    static const DemographicCodeTable table(kHairColorEntries, static_cast<int>(std::size(kHairColorEntries)));
    return table;
}

// A mask of 20 is 4 + 16, bits 2 and 4, and lists "Curly" and then "Straight". MaskToText walks
// the bits upwards, so the names come out in table order, whatever order they were chosen in.
const DemographicCodeTable& DemographicCodeTable::HairTexture()
{
    static const DemographicCodeTable table(kHairTextureEntries, static_cast<int>(std::size(kHairTextureEntries)));
    return table;
}

// Two kinds of missing answer have to be kept apart: 0 is the stored choice "Unspecified", while
// -1 from FromText means that the text was null or matched no entry. Storing the -1 as if it were
// a code would later show "Unknown".
const DemographicCodeTable& DemographicCodeTable::Handedness()
{
    static const DemographicCodeTable table(kHandednessEntries, static_cast<int>(std::size(kHandednessEntries)));
    return table;
}

// All arrays of this file begin with "Unspecified" and "Other", so 0 and 1 have the same meaning
// in each table, and a code of 0 from a zero-filled record reads as "Unspecified". A new table has
// to start with the same two texts to keep that rule.
const DemographicCodeTable& DemographicCodeTable::MaritalStatus()
{
    static const DemographicCodeTable table(kMaritalStatusEntries, static_cast<int>(std::size(kMaritalStatusEntries)));
    return table;
}

// With 11 entries the valid codes are 0 to 10. "Black" is 3 here as in the eye colours but 4 among
// the hair colours, so an agreement between two tables is a coincidence on which no code may rely.
const DemographicCodeTable& DemographicCodeTable::SkinTone()
{
    static const DemographicCodeTable table(kSkinToneEntries, static_cast<int>(std::size(kSkinToneEntries)));
    return table;
}

// A mask cannot represent the whole table, so a caller that keeps several ailments needs a list of
// indexes. For example, "Asthma" at 17 has a bit, but "Yellow Fever" at 251 does not: MaskFromText
// finds its position and then leaves it out of the mask without reporting it.
const DemographicCodeTable& DemographicCodeTable::Ailment()
{
    static const DemographicCodeTable table(kAilmentEntries, static_cast<int>(std::size(kAilmentEntries)));
    return table;
}

// Because some positions lie above 63, a selection such as "Latex" at 46 and "Sun" at 69 survives
// as two indexes, while a mask made from the same names holds only bit 46.
const DemographicCodeTable& DemographicCodeTable::Allergy()
{
    static const DemographicCodeTable table(kAllergyEntries, static_cast<int>(std::size(kAllergyEntries)));
    return table;
}

// Indexes from 0 to 95 are valid in ToText, FromText and EnglishText, so storing one index per
// person works for the whole list, including the part beyond the mask width.
const DemographicCodeTable& DemographicCodeTable::Ethnicity()
{
    static const DemographicCodeTable table(kEthnicityEntries, static_cast<int>(std::size(kEthnicityEntries)));
    return table;
}

// FromText returns a single position for a single text. A joined text such as "Golf, Riding; Yoga"
// is not an entry, so it gives -1 as a whole and has to be split before the lookup. Of its two
// parts, "Golf, Riding" is 9 and "Yoga" 75, and the latter is too high for a mask.
const DemographicCodeTable& DemographicCodeTable::Exercise()
{
    static const DemographicCodeTable table(kExerciseEntries, static_cast<int>(std::size(kExerciseEntries)));
    return table;
}

// Names of the form "Congo, the Democratic Republic of the" contain a comma, so each name has to
// be passed to FromText whole. Cut at the comma, this one would leave "Congo", which is a
// different entry: 50 instead of 51.
const DemographicCodeTable& DemographicCodeTable::BirthCountry()
{
    static const DemographicCodeTable table(kBirthCountryEntries, static_cast<int>(std::size(kBirthCountryEntries)));
    return table;
}

// Together with the country table this gives two independent codes, and nothing in either table
// checks that they agree. "Puerto Rico", for example, is an entry in both, so a caller that wants
// a consistent pair has to enforce it.
const DemographicCodeTable& DemographicCodeTable::BirthState()
{
    static const DemographicCodeTable table(kBirthStateEntries, static_cast<int>(std::size(kBirthStateEntries)));
    return table;
}

// FromText scans from the start and, for each entry whose English text differs, also asks for the
// translation. An unmatched text therefore costs 791 translations and twice as many comparisons,
// and "Writers and Authors" at 790 is hardly cheaper. Code that resolves many titles in a loop
// does well to remember the positions it has found.
const DemographicCodeTable& DemographicCodeTable::Occupation()
{
    // The whole array is only pointers to string literals, and this line passes the array and its
    // length, so the first call does not translate or search the 791 texts.
    static const DemographicCodeTable table(kOccupationEntries, static_cast<int>(std::size(kOccupationEntries)));
    return table;
}
