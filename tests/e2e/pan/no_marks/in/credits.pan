Credits
/c
/D 1 0
nobody
