#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Quillsend developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes data/countries.csv, the table of international dialling codes.

Run by hand when the phone-number metadata changes:

    tools/make-countries.py [output]      (default: data/countries.csv)

The facts come from the python3-phonenumbers package (its region metadata and
English region names). Every country calling code in use gets one row; a code
shared by several countries is one row naming them all. The members of the
North American plan other than the United States and Canada get a row of their
own under "1" + area code, after the row of 1, because the number rules let
the last matching country in the table win. Only 44 is marked guaranteed: the
operator of the gateway replaces the flags with its own.
"""

import re
import sys
from pathlib import Path

import phonenumbers
from phonenumbers import PhoneMetadata
from phonenumbers.geodata.locale import LOCALE_DATA

GUARANTEED = {44}

# Codes that belong to no country (region "001"); phonenumbers gives them no name.
NON_GEOGRAPHIC = {
    800: "International Freephone",
    808: "International Shared Cost Service",
    870: "Inmarsat",
    878: "Universal Personal Telecommunications",
    881: "Global Mobile Satellite System",
    882: "International Networks",
    883: "International Networks",
    888: "Telecommunications for Disaster Relief",
    979: "International Premium Rate Service",
}


# Regions the package's name table leaves out.
MISSING_NAMES = {
    "AC": "Ascension Island",
    "TA": "Tristan da Cunha",
    "XK": "Kosovo",
}


def english_name(region):
    names = LOCALE_DATA.get(region)
    if not names:
        if region in MISSING_NAMES:
            return MISSING_NAMES[region]
        raise SystemExit(f"no name for region {region}")
    name = names["en"]
    while name.startswith("*"):  # the package shares equal names between languages
        name = names[name[1:]]
    # Some names come title-cased throughout ("Isle Of Man").
    return re.sub(r"(?<= )(And|Of|The)(?= )", lambda m: m.group(1).lower(), name)


def area_codes(pattern):
    """The three-digit area codes a simple leading-digits pattern such as
    "658|876" or "8[024]9" stands for."""
    codes = []
    for alternative in pattern.split("|"):
        if not re.fullmatch(r"(?:[0-9]|\[[0-9-]+\])+", alternative):
            raise SystemExit(f"cannot read leading digits {pattern!r}")
        parts = re.findall(r"\[([0-9-]+)\]|([0-9])", alternative)
        choices = [""]
        for group, digit in parts:
            if digit:
                digits = digit
            else:
                digits = "".join(
                    "".join(str(d) for d in range(int(m[0]), int(m[2]) + 1)) if len(m) == 3 else m
                    for m in re.findall(r"[0-9]-[0-9]|[0-9]", group)
                )
            choices = [c + d for c in choices for d in digits]
        codes.extend(c for c in choices if len(c) == 3)
    return codes


def rows():
    table = []
    nanp = []
    for code in sorted(phonenumbers.COUNTRY_CODE_TO_REGION_CODE):
        regions = phonenumbers.COUNTRY_CODE_TO_REGION_CODE[code]
        if regions == ("001",):
            table.append((code, NON_GEOGRAPHIC[code]))
            continue
        names = []
        for region in regions:
            metadata = PhoneMetadata.metadata_for_region(region)
            if code == 1 and metadata.leading_digits:
                for area in area_codes(metadata.leading_digits):
                    nanp.append((int("1" + area), english_name(region)))
            else:
                names.append(english_name(region))
        table.append((code, ", ".join(names)))
        if code == 1:
            table.extend(sorted(nanp))
    codes = [code for code, _ in table]
    if len(codes) != len(set(codes)):
        raise SystemExit("a dialling code came out twice")
    if any(not 0 < code <= 32767 for code in codes):
        raise SystemExit("a dialling code does not fit 16 bits")
    return table


def field(name):
    if '"' in name:
        raise SystemExit(f"a name holds a double quote: {name}")
    return f'"{name}"' if "," in name else name


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "countries.csv"
    lines = ["Code,Country,Guaranteed"]
    for code, name in rows():
        lines.append(f"{code},{field(name)},{1 if code in GUARANTEED else 0}")
    # Windows-1252 keeps the accented names single-byte, as the table has always been.
    output.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    print(f"{output}: {len(lines) - 1} countries")


if __name__ == "__main__":
    main()
