#!/bin/sh
# fuzz-seeds.sh NAME: the seed folders of fuzz target NAME, space-separated (none is empty
# output). Run from the top of the tree; shared by the short runs and the campaigns.
set -eu
name=$1
seeds=""
[ -d "fuzz/corpus/$name" ] && seeds="fuzz/corpus/$name"
# The script engine's conformance programs are its best seeds.
[ "$name" = vbs ] && seeds="$seeds tests/scripting/vbs/conformance"
echo "$seeds"
