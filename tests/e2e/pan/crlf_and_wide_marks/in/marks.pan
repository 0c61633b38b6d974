Intro text is dropped
/s 2
/d 0 5
  First line  
	second
/d 3725 150
/d -61 -5
negative start
/c

/d 99 0
still the same event
/d12 7
/dx
/d 1.5
end
/d 36000 99
never written