Opening song, episode 4
/d 5 0
Under the falling stars
/d 9 50
we walk
the long road home
/d 14 20
/c
/d 16 0
and sing until
the morning comes
/d 21 75
/d 24 0
